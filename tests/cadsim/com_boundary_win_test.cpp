#include "cadsim/com_boundary_win.h"

#include <gtest/gtest.h>

#include "common/automation/automation.h"
#include "common/automation/com_failure_win.h"
#include "common/automation/com_owners_win.h"
#include "common/base/error_numbers.h"
#include "common/base/error_state.h"
#include "tests/support/failure_of.h"

namespace titleblock {

namespace {

// A line of this file, as a failure's place.
SourcePlace Here(int line) { return {"tests/cadsim/com_boundary_win_test.cpp", line}; }

TEST(ComBoundary, SendsSmallNumbersAsControlCodesThatComeBackSmall) {
  for (const std::int32_t number : {errors::kTypeMismatch, static_cast<std::int32_t>(DISP_E_MEMBERNOTFOUND)}) {
    SCOPED_TRACE(number);
    EXCEPINFO raw{};
    const HRESULT result = HResultFromFailure(Failure{number, "kaputt"}, &raw);
    ExcepInfo exception;
    *exception.put() = raw;
    EXPECT_EQ(result, DISP_E_EXCEPTION);
    const Failure arrived = FailureOf([&] { ThrowIfFailed(result, &exception); });
    EXPECT_EQ(arrived.number, number);
    EXPECT_EQ(arrived.description, "kaputt");
  }
  EXPECT_EQ(HResultFromFailure(Failure{errors::kTypeMismatch, ""}, nullptr), static_cast<HRESULT>(0x800A000D));
}

// The server's place arrives as the failure's source; the failure's own
// place is the caller's, on this side.
TEST(ComBoundary, SendsTheServersPlaceAsTheSource) {
  EXCEPINFO raw{};
  const HRESULT result = HResultFromFailure(
      Failure{errors::kTypeMismatch, "kaputt", FailureKind::Ordinary, {"cadsim/drawing.cpp", 310}}, &raw);
  ExcepInfo exception;
  *exception.put() = raw;
  const int line = __LINE__ + 1;
  const Failure arrived = FailureOf([&] { ThrowIfFailed(result, &exception); });
  EXPECT_EQ(arrived.description, "kaputt");
  EXPECT_EQ(arrived.source, "cadsim/drawing.cpp:310");
  EXPECT_TRUE(arrived.place == Here(line)) << SourceLine(arrived.place);
}

}  // namespace

}  // namespace titleblock
