// The end-to-end tests report the harness's problems as failures of the
// running test, and name each case folder after that test.
#include <gtest/gtest.h>

#include "tests/e2e/harness_win.h"

namespace titleblock {

namespace {

const bool kTiedToGoogleTest = [] {
  e2e::Reporting& reporting = e2e::HarnessReporting();
  reporting.problem = [](const std::string& problem) { ADD_FAILURE() << problem; };
  reporting.case_name = [] {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return test ? std::string{test->test_suite_name()} + "." + test->name() : std::string{"outside-tests"};
  };
  return true;
}();

}  // namespace

}  // namespace titleblock
