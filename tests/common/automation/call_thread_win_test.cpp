// The thread that makes the programs' calls into the CAD application, against
// the stand-in as a process of its own.
#include "common/automation/call_thread_win.h"

#include <gtest/gtest.h>

#include "cadsim/drawing.h"
#include "common/automation/cad_model.h"
#include "tests/common/automation/stand_in_backend_win.h"

namespace titleblock {

namespace {

class CallThreadCalls : public StandInBackend {};

// An application that takes a call and answers it only after a while,
// without turning it away: the call waits for the answer, within the wait.
TEST_F(CallThreadCalls, ACallHeldByTheApplicationIsAnsweredWhenItComes) {
  Drawing drawing = Fixture();
  drawing.busy = cadsim::Busy{.after_calls = 2, .for_ms = 1500, .hangs = true};
  Load(drawing);
  const DWORD started = GetTickCount();
  EXPECT_EQ(TextBoxItem("T1")->Get(members::kTextBoxText), Text("Maßstab"));
  EXPECT_GE(GetTickCount() - started, 1400u);
  EXPECT_EQ(State().busy->turned_away, 0);
}

}  // namespace

}  // namespace titleblock
