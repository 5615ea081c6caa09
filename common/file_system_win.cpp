#include <windows.h>

#include <algorithm>

#include "common/codepage_win.h"
#include "common/com_failure_win.h"
#include "common/com_resources_win.h"
#include "common/error_state.h"
#include "common/file_path_form.h"
#include "common/file_system.h"

namespace titleblock {

namespace {

// A missing folder on the way to the file, or else the file itself missing.
std::int32_t OpenFailureNumber(DWORD code, std::int32_t missing) {
  if (code == ERROR_PATH_NOT_FOUND || code == ERROR_INVALID_NAME) return errors::kPathNotFound;
  return code == ERROR_FILE_NOT_FOUND ? missing : errors::kFileWriteFailed;
}

// What the file functions are given for a path as the user knows it, which
// the descriptions of failures keep.
std::wstring FileFunctionPath(const std::string& path) { return ExtendedLengthPath(WideFromUtf8(path)); }

void WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 30));
    if ((WriteFile(file, bytes.data(), chunk, &written, nullptr) == 0) || written == 0)
      LastError().Throw(errors::kFileWriteFailed, "cannot write the file");
    bytes.remove_prefix(written);
  }
}

class ReplacementFile : public OutputFile {
 public:
  ReplacementFile(std::string target, std::string temporary, FileHandle file)
      : target_(std::move(target)), temporary_(std::move(temporary)), file_(std::move(file)) {}
  ~ReplacementFile() override {
    if (committed_) return;
    file_.reset();
    DeleteFileW(FileFunctionPath(temporary_).c_str());
  }

  void Write(std::string_view bytes) override { WriteAll(file_.get(), bytes); }

  void Rewrite(std::string_view bytes) override {
    if ((SetFilePointerEx(file_.get(), LARGE_INTEGER{}, nullptr, FILE_BEGIN) == 0) || (SetEndOfFile(file_.get()) == 0))
      LastError().Throw(errors::kFileWriteFailed, "cannot write the file again");
    WriteAll(file_.get(), bytes);
  }

  void Commit() override {
    if ((FlushFileBuffers(file_.get()) == 0) || (CloseHandle(file_.release()) == 0))
      LastError().Throw(errors::kFileWriteFailed, "cannot finish " + temporary_);
    if (MoveFileExW(FileFunctionPath(temporary_).c_str(), FileFunctionPath(target_).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0)
      LastError().Throw(errors::kFileWriteFailed, "cannot put the new file in place of " + target_);
    committed_ = true;
  }

 private:
  std::string target_;
  std::string temporary_;
  FileHandle file_;
  bool committed_ = false;
};

// A read-only file was made so on purpose, and stays. A file that another
// program holds open without letting it be deleted (a spreadsheet program
// showing it) could not be replaced at the end: that is found here, before
// anything is written.
void RequireReplaceable(const std::string& target) {
  const std::wstring path = FileFunctionPath(target);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;  // nothing there yet
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0U) Fail(errors::kFileWriteFailed, target + " is a folder");
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0U) Fail(errors::kFileWriteFailed, target + " is read-only");
  const FileHandle replaceable{CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (!replaceable) LastError().Throw(errors::kFileWriteFailed, target + " cannot be replaced");
}

class WindowsFileSystem : public FileSystem {
 public:
  std::unique_ptr<OutputFile> CreateReplacement(const std::string& target) override {
    RequireReplaceable(target);
    const std::string stem = target + "." + std::to_string(GetCurrentProcessId()) + "-";
    for (int attempt = 0;; ++attempt) {
      std::string temporary = stem + std::to_string(attempt) + ".tmp";
      FileHandle file{CreateFileW(FileFunctionPath(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr)};
      if (file) return std::make_unique<ReplacementFile>(target, std::move(temporary), std::move(file));
      const LastError error;
      if (error.code() != ERROR_FILE_EXISTS || attempt == 100)
        error.Throw(OpenFailureNumber(error.code(), errors::kPathNotFound), "cannot create a file beside " + target);
    }
  }

  std::string ReadAll(const std::string& path) override {
    const FileHandle file{CreateFileW(FileFunctionPath(path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (!file) {
      const LastError error;
      error.Throw(OpenFailureNumber(error.code(), errors::kFileNotFound), "cannot open " + path);
    }
    std::string content;
    char buffer[65536];
    for (;;) {
      DWORD got = 0;
      if (ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr) == 0)
        LastError().Throw(errors::kFileWriteFailed, "cannot read " + path);
      if (got == 0) return content;
      content.append(buffer, got);
    }
  }
};

}  // namespace

FileSystem& LocalFileSystem() {
  static WindowsFileSystem files;
  return files;
}

}  // namespace titleblock
