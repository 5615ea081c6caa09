#include "common/desktop/desktop_program_win.h"

#include <gtest/gtest.h>

#include "common/run/connection.h"
#include "tests/support/fake_platform.h"

namespace titleblock {
namespace {

TEST(ComStart, AFailedStartGivesTheConnectionMessageAndNoRun) {
  for (const HRESULT failed : {E_OUTOFMEMORY, RPC_E_CHANGED_MODE, E_UNEXPECTED}) {
    FakePlatform platform;
    EXPECT_FALSE(ComStartedOrReported(failed, platform));
    EXPECT_EQ(platform.messages, std::vector<std::string>{std::string{kNoConnectionMessage}});
  }
}

TEST(ComStart, AStartedComSaysNothing) {
  for (const HRESULT started : {S_OK, S_FALSE}) {
    FakePlatform platform;
    EXPECT_TRUE(ComStartedOrReported(started, platform));
    EXPECT_TRUE(platform.messages.empty());
  }
}

}  // namespace
}  // namespace titleblock
