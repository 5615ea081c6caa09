#include "common/base/windows_error_win.h"

#include <gtest/gtest.h>

#include "common/base/error_numbers.h"
#include "common/base/error_state.h"
#include "tests/support/failure_of.h"

namespace titleblock {

namespace {

// A line of this file, as a failure's place.
SourcePlace Here(int line) { return {"tests/common/base/windows_error_win_test.cpp", line}; }

// Every Windows error names the line that raised it, not the one place
// where the failures of Windows are made.
TEST(WindowsError, ThrowWindowsErrorNamesItsCallersPlaceAndTheSystemsText) {
  const int line = __LINE__ + 1;
  const Failure failure = FailureOf([] { ThrowWindowsError(ERROR_FILE_NOT_FOUND, "cannot open D:\\x"); });
  EXPECT_EQ(failure.number, static_cast<std::int32_t>(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)));
  EXPECT_TRUE(failure.description.starts_with("cannot open D:\\x: ")) << failure.description;
  EXPECT_TRUE(failure.place == Here(line)) << SourceLine(failure.place);

  SetLastError(ERROR_ACCESS_DENIED);
  const int last_error_line = __LINE__ + 1;
  const Failure last = FailureOf([] { LastError().Throw(errors::kFileWriteFailed, "cannot write"); });
  EXPECT_EQ(last.number, errors::kFileWriteFailed);
  EXPECT_TRUE(last.place == Here(last_error_line)) << SourceLine(last.place);
}

}  // namespace

}  // namespace titleblock
