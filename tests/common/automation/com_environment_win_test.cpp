// COM for the test program's one thread, as the programs have it.
#include <gtest/gtest.h>

#include <optional>

#include "common/automation/com_owners_win.h"

namespace titleblock {

namespace {

class ComEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    com_.emplace();
    ASSERT_TRUE(SUCCEEDED(com_->result()));
  }
  void TearDown() override { com_.reset(); }

 private:
  std::optional<ComInitialization> com_;
};

[[maybe_unused]] testing::Environment* const kComEnvironment = testing::AddGlobalTestEnvironment(new ComEnvironment);

}  // namespace

}  // namespace titleblock
