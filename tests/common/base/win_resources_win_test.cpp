#include "common/base/win_resources_win.h"

#include <gtest/gtest.h>

namespace titleblock {

namespace {

// A close that changes the thread's last error, as a close may.
void CloseChangingTheLastError(int) { SetLastError(ERROR_INVALID_HANDLE); }

// Closing a held handle leaves the thread's last error as it was, so that a
// call's error is still there to read after its result took an owner's
// place: CreateMutexW's ERROR_ALREADY_EXISTS, say.
TEST(WinResources, UniqueAnyKeepsTheLastErrorAcrossTheClose) {
  UniqueAny<int, CloseChangingTheLastError> owner{1};
  SetLastError(ERROR_ALREADY_EXISTS);
  owner.reset(2);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "replaced";
  owner = UniqueAny<int, CloseChangingTheLastError>{3};
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "moved into";
  owner.reset();
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "emptied";
}

}  // namespace

}  // namespace titleblock
