#include "common/desktop/one_run_win.h"

#include <algorithm>
#include <cstring>

namespace titleblock {

namespace {

// "Local\": the user's session, so that other users' runs on the same
// machine (a terminal server) do not count.
constexpr const wchar_t* kMutexName = L"Local\\titleblock.zelvik-pranmor.run";
constexpr const wchar_t* kNameMappingName = L"Local\\titleblock.zelvik-pranmor.running-program";
constexpr DWORD kNameBytes = 64;  // a program name in UTF-8 and its terminating zero

}  // namespace

OneRun::OneRun(std::string_view program_name) {
  mutex_.reset(CreateMutexW(nullptr, FALSE, kMutexName));
  // Read before anything else can change it. A mutex that cannot be made at
  // all does not stop the run: the lock guards against a mistake, and a run
  // without it is what the programs did before.
  const DWORD created = GetLastError();
  if (!mutex_) return;
  another_run_ = created == ERROR_ALREADY_EXISTS;
  if (another_run_) return;
  name_.reset(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kNameBytes, kNameMappingName));
  if (!name_) return;
  name_view_.reset(MapViewOfFile(name_.get(), FILE_MAP_WRITE, 0, 0, kNameBytes));
  if (!name_view_) return;
  std::memcpy(name_view_.get(), program_name.data(), std::min<std::size_t>(program_name.size(), kNameBytes - 1));
}

std::string OneRun::RunningProgram() {
  const KernelHandle mapping{OpenFileMappingW(FILE_MAP_READ, FALSE, kNameMappingName)};
  if (!mapping) return {};
  const MappedView view{MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, kNameBytes)};
  if (!view) return {};
  const char* name = static_cast<const char*>(view.get());
  return std::string{name, strnlen(name, kNameBytes - 1)};
}

}  // namespace titleblock
