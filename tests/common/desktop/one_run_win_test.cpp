#include "common/desktop/one_run_win.h"

#include <gtest/gtest.h>

#include <optional>

#include "common/desktop/one_run.h"

namespace titleblock {
namespace {

TEST(OneRun, ASecondStartFindsTheFirstAndItsProgramUntilTheFirstEnds) {
  std::optional<OneRun> first{std::in_place, "pranmor"};
  EXPECT_FALSE(first->AnotherRunHoldsIt());
  {
    const OneRun second{"zelvik"};
    EXPECT_TRUE(second.AnotherRunHoldsIt());
    EXPECT_EQ(OneRun::RunningProgram(), "pranmor");
    EXPECT_EQ(AnotherRunMessage(OneRun::RunningProgram()), "pranmor läuft noch, dieser Start ändert nichts");
  }
  first.reset();
  const OneRun after{"zelvik"};
  EXPECT_FALSE(after.AnotherRunHoldsIt()) << "the lock went with the first run";
  const OneRun refused{"pranmor"};
  EXPECT_EQ(OneRun::RunningProgram(), "zelvik");
}

TEST(OneRun, WithoutAProgramNameTheMessageSaysAnotherRunIsGoing) {
  EXPECT_EQ(AnotherRunMessage(""), "Ein anderer Lauf von zelvik oder pranmor läuft noch, dieser Start ändert nichts");
}

}  // namespace
}  // namespace titleblock
