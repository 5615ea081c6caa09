// The thread that makes the programs' calls into the CAD application, against
// the stand-in as a process of its own.
#include "common/automation/call_thread_win.h"

#include <gtest/gtest.h>

#include <cstdint>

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

// The main thread's processor time so far, in milliseconds.
std::uint64_t ThreadTimeMs() {
  FILETIME created, ended, kernel, user;
  GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user);
  const auto ms = [](const FILETIME& time) {
    return ((std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime) / 10000;
  };
  return ms(kernel) + ms(user);
}

// A WM_QUIT posted while the program waits for a call: the wait goes on for
// the answer without waking for the quit again and again, and the quit is
// posted again once the run is over, for the program's last loop.
TEST(CallThreadWait, AQuitDuringTheWaitNeitherSpinsNorGetsLost) {
  const CallThread calls;
  PostQuitMessage(7);
  const std::uint64_t before = ThreadTimeMs();
  bool answered = false;
  OnCallThread([&] {
    Sleep(1500);
    answered = true;
  });
  EXPECT_TRUE(answered);
  EXPECT_LT(ThreadTimeMs() - before, 500U) << "the wait spun at full speed after the quit";
  MSG message;
  EXPECT_EQ(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE), FALSE) << "held back during the run";
  calls.PostQuitSeenDuringCalls();
  ASSERT_NE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE), FALSE);
  EXPECT_EQ(message.wParam, 7U);
}

}  // namespace

}  // namespace titleblock
