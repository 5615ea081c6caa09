// One run at a time, end to end: a start refused while another run is under
// way lets the lock go before its message, so that a run ended meanwhile
// leaves the next start free even while that message is still open.
#include <windows.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "common/base/utf16_win.h"
#include "common/run/connection.h"
#include "tests/e2e/child_process_win.h"
#include "tests/e2e/harness_win.h"
#include "tests/e2e/windows_seen_win.h"

namespace titleblock {

namespace e2e {
namespace {

using namespace std::chrono_literals;

// The one message box `program` shows, once it is up; nothing after 20 s.
std::optional<HWND> BoxOf(const ChildProcess& program) {
  const auto give_up = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < give_up) {
    for (HWND window : VisibleWindowsOf(program.id()))
      if (IsMessageBox(window)) return window;
    std::this_thread::sleep_for(20ms);
  }
  return std::nullopt;
}

std::wstring Zelvik() { return WideFromUtf8(std::getenv("E2E_ZELVIK")); }

// Without a CAD application a zelvik run holds the lock while its "no
// connection" message is open: that is the first run here.
TEST(OneRun, ARefusedStartStillShowingItsMessageLeavesTheNextStartFree) {
  const std::wstring folder = OutputFolder().wstring();
  ChildProcess first = ChildProcess::Start(Zelvik(), L"", folder);
  const std::optional<HWND> first_box = BoxOf(first);
  ASSERT_TRUE(first_box);
  EXPECT_EQ(ReadMessageBox(*first_box), OkBox("zelvik", std::string{kNoConnectionMessage}));

  ChildProcess refused = ChildProcess::Start(Zelvik(), L"", folder);
  const std::optional<HWND> refused_box = BoxOf(refused);
  ASSERT_TRUE(refused_box);
  EXPECT_EQ(ReadMessageBox(*refused_box), OkBox("zelvik", "zelvik läuft noch, dieser Start ändert nichts"));

  PressOk(*first_box);
  ASSERT_TRUE(first.WaitForEnd(10s));
  ASSERT_TRUE(refused.running()) << "the refused start's message is still open";

  ChildProcess third = ChildProcess::Start(Zelvik(), L"", folder);
  const std::optional<HWND> third_box = BoxOf(third);
  ASSERT_TRUE(third_box);
  EXPECT_EQ(ReadMessageBox(*third_box), OkBox("zelvik", std::string{kNoConnectionMessage})) << "the third start runs";

  PressOk(*third_box);
  PressOk(*refused_box);
  EXPECT_TRUE(third.WaitForEnd(10s));
  EXPECT_TRUE(refused.WaitForEnd(10s));
}

}  // namespace
}  // namespace e2e

}  // namespace titleblock
