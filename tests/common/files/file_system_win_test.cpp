// The machine's file system under Windows: a replacement takes the replaced
// file's identity with it, another program's moment with a file is waited
// out, and a path names the file that Windows resolves it to.
#include <windows.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "common/base/error_state.h"
#include "common/base/utf16_win.h"
#include "common/base/win_resources_win.h"
#include "common/files/file_system.h"
#include "common/files/temporary_name.h"
#include "tests/support/failure_of.h"
#include "tests/support/texts.h"

namespace titleblock {

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

std::wstring Extended(const fs::path& path) { return L"\\\\?\\" + path.wstring(); }

class FilesOnWindows : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              (L"files " + std::to_wstring(GetCurrentProcessId()) + L" " + std::to_wstring(GetTickCount64()));
    fs::create_directories(folder_);
    target_ = folder_ / L"Zeichnung.xls";
  }
  void TearDown() override {
    for (const auto& entry : fs::recursive_directory_iterator(Extended(folder_)))
      SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    fs::remove_all(Extended(folder_));
  }

  static std::string Utf8(const fs::path& path) { return Utf8FromWide(path.wstring()); }
  static void Replace(const fs::path& target, const std::string& content) {
    std::unique_ptr<OutputFile> file = LocalFileSystem().CreateReplacement(Utf8(target));
    file->Write(content);
    file->Commit();
  }

  fs::path folder_, target_;
};

// Windows keeps the replaced file's ACL, owner, attributes, creation time
// and streams through ReplaceFileW. Wine's ReplaceFileW keeps none of them,
// and wine keeps no creation time that is set, nor the attribute
// "not content indexed": what this case sees under wine is the hidden
// attribute, which the writer carries over itself.
TEST_F(FilesOnWindows, AReplacementKeepsTheAttributesOfTheFileItReplaces) {
  WriteFileBytes(target_, "old");
  ASSERT_TRUE(SetFileAttributesW(target_.c_str(), FILE_ATTRIBUTE_HIDDEN));
  ASSERT_EQ(GetFileAttributesW(target_.c_str()) & FILE_ATTRIBUTE_HIDDEN, DWORD{FILE_ATTRIBUTE_HIDDEN});
  Replace(target_, "new");
  EXPECT_EQ(FileBytes(target_), "new");
  EXPECT_EQ(GetFileAttributesW(target_.c_str()) & FILE_ATTRIBUTE_HIDDEN, DWORD{FILE_ATTRIBUTE_HIDDEN});
  EXPECT_EQ(FileNamesIn(folder_), std::vector<std::string>{"Zeichnung.xls"});
  Replace(folder_ / L"Neu.xls", "new");
  EXPECT_EQ(GetFileAttributesW((folder_ / L"Neu.xls").c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u) << "where none was there";
}

// Opens `path` without sharing as soon as it can and holds it for `hold`,
// as a virus scanner holds a file just written or about to be read.
class Holder {
 public:
  Holder(fs::path path, std::chrono::milliseconds hold)
      : thread_([this, path = std::move(path), hold] {
          FileHandle file;
          for (const auto until = std::chrono::steady_clock::now() + 10s;
               !file && std::chrono::steady_clock::now() < until;) {
            file.reset(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
            if (!file) std::this_thread::yield();
          }
          held_ = static_cast<bool>(file);
          held_once_.store(true);
          std::this_thread::sleep_for(hold);
        }) {}
  ~Holder() { thread_.join(); }
  // Waits until the file is held; gives whether it was.
  bool WaitUntilHeld() {
    while (!held_once_.load()) std::this_thread::yield();
    return held_;
  }

 private:
  bool held_ = false;
  std::atomic<bool> held_once_{false};
  std::thread thread_;
};

TEST_F(FilesOnWindows, AFileHeldWithoutSharingForAMomentIsReadAndReplacedAllTheSame) {
  WriteFileBytes(target_, "old");
  {
    Holder holder(target_, 300ms);
    ASSERT_TRUE(holder.WaitUntilHeld());
    EXPECT_EQ(LocalFileSystem().ReadAll(Utf8(target_)), "old");
  }
  {
    Holder holder(target_, 300ms);
    ASSERT_TRUE(holder.WaitUntilHeld());
    Replace(target_, "new");
  }
  EXPECT_EQ(FileBytes(target_), "new");
  // Held as the new file is to take its place.
  {
    std::unique_ptr<OutputFile> file = LocalFileSystem().CreateReplacement(Utf8(target_));
    file->Write("newer");
    Holder holder(target_, 300ms);
    ASSERT_TRUE(holder.WaitUntilHeld());
    file->Commit();
  }
  EXPECT_EQ(FileBytes(target_), "newer");
  EXPECT_EQ(FileNamesIn(folder_), std::vector<std::string>{"Zeichnung.xls"});
}

TEST_F(FilesOnWindows, AFileHeldForLongerFailsAsBefore) {
  WriteFileBytes(target_, "old");
  const FileHandle held{CreateFileW(target_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)};
  ASSERT_TRUE(held);
  EXPECT_EQ(FailureNumber([&] { LocalFileSystem().ReadAll(Utf8(target_)); }), errors::kFileReadFailed);
  EXPECT_EQ(FailureNumber([&] { LocalFileSystem().CreateReplacement(Utf8(target_)); }), errors::kFileWriteFailed);
  EXPECT_EQ(FileNamesIn(folder_), std::vector<std::string>{"Zeichnung.xls"});
}

// The names in `folder`, which may lie beyond 260 characters.
std::vector<std::wstring> NamesIn(const fs::path& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  const FindHandle search{FindFirstFileW(Extended(folder / L"*").c_str(), &found)};
  if (!search) return names;
  do {
    if (std::wstring_view{found.cFileName} != L"." && std::wstring_view{found.cFileName} != L"..")
      names.push_back(found.cFileName);
  } while (FindNextFileW(search.get(), &found));
  return names;
}

// Windows drops the trailing dots and blanks of a name in a plain path, but
// not after \\?\: beyond 260 characters as below them, the path names the
// file without them.
TEST_F(FilesOnWindows, APathBeyond260CharactersNamesTheFileWindowsResolvesItTo) {
  std::vector<fs::path> folders{folder_};
  while (folders.back().wstring().size() < 280) folders.push_back(folders.back() / std::wstring(40, L'a'));
  for (const fs::path& folder : folders) CreateDirectoryW(Extended(folder).c_str(), nullptr);
  const fs::path& folder = folders.back();
  for (const wchar_t* written : {L"Zeichnung.xls.", L"Zeichnung.xls . "}) {
    SCOPED_TRACE(Utf8FromWide(written));
    Replace(folder / written, "new");
    EXPECT_EQ(LocalFileSystem().ReadAll(Utf8(folder / L"Zeichnung.xls")), "new");
    EXPECT_EQ(LocalFileSystem().ReadAll(Utf8(folder / written)), "new");
    EXPECT_EQ(NamesIn(folder), std::vector<std::wstring>{L"Zeichnung.xls"});
  }
  DeleteFileW(Extended(folder / L"Zeichnung.xls").c_str());
  for (auto it = folders.rbegin(); it + 1 != folders.rend(); ++it) RemoveDirectoryW(Extended(*it).c_str());
}

}  // namespace

}  // namespace titleblock
