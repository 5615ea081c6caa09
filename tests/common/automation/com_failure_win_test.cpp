#include "common/automation/com_failure_win.h"

#include <gtest/gtest.h>

#include "common/automation/automation.h"
#include "common/automation/com_owners_win.h"
#include "common/base/error_state.h"
#include "tests/support/failure_of.h"

namespace titleblock {

namespace {

// A line of this file, as a failure's place.
SourcePlace Here(int line) { return {"tests/common/automation/com_failure_win_test.cpp", line}; }

TEST(ComFailure, ThrowIfFailedKeepsTheNumberAndTheTextTheCalleeGaveAndNamesItsCallersPlace) {
  ExcepInfo exception;
  exception.put()->scode = E_FAIL;
  exception.get().bstrDescription = SysAllocString(L"Zeichnung gesperrt: ä");
  const int line = __LINE__ + 1;
  const Failure failure = FailureOf([&] { ThrowIfFailed(DISP_E_EXCEPTION, &exception); });
  EXPECT_EQ(failure.number, hresults::kFail);
  EXPECT_EQ(failure.description, "Zeichnung gesperrt: ä");
  EXPECT_TRUE(failure.place == Here(line)) << SourceLine(failure.place);

  const Failure plain = FailureOf([] { ThrowIfFailed(MK_E_UNAVAILABLE); });
  EXPECT_EQ(plain.number, static_cast<std::int32_t>(MK_E_UNAVAILABLE));
  EXPECT_FALSE(plain.description.empty());
  EXPECT_NO_THROW(ThrowIfFailed(S_FALSE));
}

}  // namespace

}  // namespace titleblock
