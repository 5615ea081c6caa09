// The machine's own file system, in a folder of its own under the temporary
// folder: a replacement takes the earlier file's place only when committed,
// and leaves no file of its own behind.
#include "common/files/file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>

#include "common/base/error_state.h"
#include "common/files/temporary_name.h"
#include "tests/support/failure_of.h"
#include "tests/support/texts.h"

namespace titleblock {

namespace fs = std::filesystem;

namespace {

std::string Utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

fs::path PathOf(std::string_view utf8) { return {std::u8string(utf8.begin(), utf8.end())}; }

class LocalFiles : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("titleblock-" + std::to_string(std::random_device{}()) + "-" +
                                           testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
  }
  void TearDown() override {
    for (const auto& entry : fs::recursive_directory_iterator(folder_))
      fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add);
    fs::remove_all(folder_);
  }

  static std::string Content(const fs::path& path) { return LocalFileSystem().ReadAll(Utf8(path)); }
  fs::path folder_;
};

TEST_F(LocalFiles, ACommittedReplacementIsTheNewFileWhetherOrNotOneWasThere) {
  const fs::path earlier = folder_ / "earlier.xls", absent = folder_ / "absent.xls";
  WriteFileBytes(earlier, "old content, longer than the new one\r\n");
  for (const fs::path& target : {earlier, absent}) {
    std::unique_ptr<OutputFile> file = LocalFileSystem().CreateReplacement(Utf8(target));
    file->Write("ab");
    file->Write("c\r\n");
    if (target == earlier) {
      EXPECT_EQ(Content(earlier), "old content, longer than the new one\r\n");
    }
    file->Commit();
    file.reset();
    EXPECT_EQ(Content(target), "abc\r\n");
  }
  EXPECT_EQ(FileNamesIn(folder_), (std::vector<std::string>{"absent.xls", "earlier.xls"}));
}

TEST_F(LocalFiles, AnUncommittedReplacementLeavesTheEarlierFileAndNoTemporary) {
  const fs::path target = folder_ / "Frame.xls";
  WriteFileBytes(target, "old");
  {
    std::unique_ptr<OutputFile> file = LocalFileSystem().CreateReplacement(Utf8(target));
    file->Write("new");
  }
  EXPECT_EQ(Content(target), "old");
  EXPECT_EQ(FileNamesIn(folder_), std::vector<std::string>{"Frame.xls"});
}

// While the replacement is written it lies beside the target under a short
// name of its own; a run that was killed leaves it there, and the next
// replacement of that target removes it, and nothing else.
TEST_F(LocalFiles, AKilledRunsTemporaryFileIsRemovedByTheNextAndNoOtherFile) {
  const fs::path target = folder_ / "Frame.xls";
  {
    std::unique_ptr<OutputFile> first = LocalFileSystem().CreateReplacement(Utf8(target));
    first->Write("cut short");
    EXPECT_EQ(FileNamesIn(folder_), std::vector<std::string>{TemporaryName("Frame.xls", 0)});
  }
  // What killed runs leave: their files, never removed.
  WriteFileBytes(folder_ / TemporaryName("Frame.xls", 0), "cut short");
  const std::vector<std::string> others{"Frame.xls.bak", TemporaryName("Welle.xls", 0), "~zelvik-notes.tmp"};
  for (const std::string& name : others) WriteFileBytes(folder_ / name, "theirs");
  WriteFileBytes(folder_ / TemporaryName("Frame.xls", 7), "another leftover");

  std::unique_ptr<OutputFile> second = LocalFileSystem().CreateReplacement(Utf8(target));
  second->Write("new");
  second->Commit();
  EXPECT_EQ(Content(target), "new");
  std::vector<std::string> expected = others;
  expected.emplace_back("Frame.xls");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FileNamesIn(folder_), expected);
}

// A replacement that could neither finish nor put the earlier file back
// leaves it under its backup name, the one copy of it: the next replacement
// puts it back under its name rather than removing it as a leftover. Beside
// a file at the target's name a backup is a leftover like any other.
TEST_F(LocalFiles, ABackupWithNoFileAtTheTargetGoesBackUnderItsName) {
  const fs::path target = folder_ / "Frame.xls";
  const std::string backup = BackupNameOf(TemporaryName("Frame.xls", 0));
  WriteFileBytes(folder_ / backup, "the drafter's edits");
  {
    std::unique_ptr<OutputFile> cut_short = LocalFileSystem().CreateReplacement(Utf8(target));
    cut_short->Write("new");
  }
  EXPECT_EQ(Content(target), "the drafter's edits");
  EXPECT_EQ(FileNamesIn(folder_), std::vector<std::string>{"Frame.xls"});

  WriteFileBytes(folder_ / backup, "replaced on purpose");
  std::unique_ptr<OutputFile> replacement = LocalFileSystem().CreateReplacement(Utf8(target));
  replacement->Write("new");
  replacement->Commit();
  EXPECT_EQ(Content(target), "new");
  EXPECT_EQ(FileNamesIn(folder_), std::vector<std::string>{"Frame.xls"});
}

TEST_F(LocalFiles, RewriteStartsTheFileAgain) {
  const fs::path target = folder_ / "Frame.xls";
  std::unique_ptr<OutputFile> file = LocalFileSystem().CreateReplacement(Utf8(target));
  file->Write("first, and longer");
  file->Rewrite("second");
  file->Write("+");
  file->Commit();
  EXPECT_EQ(Content(target), "second+");
}

TEST_F(LocalFiles, AReadOnlyEarlierFileIsNotReplaced) {
  const fs::path target = folder_ / "Frame.xls";
  WriteFileBytes(target, "protected");
  fs::permissions(target, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  EXPECT_EQ(FailureNumber([&] { LocalFileSystem().CreateReplacement(Utf8(target)); }), errors::kFileWriteFailed);
  EXPECT_EQ(Content(target), "protected");
  EXPECT_EQ(FileNamesIn(folder_), std::vector<std::string>{"Frame.xls"});
}

TEST_F(LocalFiles, AMissingFolderOrFileFails) {
  EXPECT_EQ(FailureNumber([&] { LocalFileSystem().CreateReplacement(Utf8(folder_ / "none" / "a.xls")); }),
            errors::kPathNotFound);
  EXPECT_EQ(FailureNumber([&] { LocalFileSystem().ReadAll(Utf8(folder_ / "a.xls")); }), errors::kFileNotFound);
  EXPECT_NE(FailureNumber([&] { LocalFileSystem().CreateReplacement(Utf8(folder_)); }), 0);
  EXPECT_TRUE(FileNamesIn(folder_).empty());
}

TEST_F(LocalFiles, PathsAreUtf8) {
  const fs::path folder = folder_ / PathOf("Zeichnungen f\xC3\xBCr M\xC3\xBCller \xE2\x8C\x80");
  fs::create_directories(folder);
  const std::string target = Utf8(folder / PathOf("Blatt \xC3\x9F.xls"));
  std::unique_ptr<OutputFile> file = LocalFileSystem().CreateReplacement(target);
  file->Write(std::string("bytes \xE4\0", 8));
  file->Commit();
  EXPECT_EQ(LocalFileSystem().ReadAll(target), std::string("bytes \xE4\0", 8));
  EXPECT_EQ(FileNamesIn(folder), std::vector<std::string>{"Blatt \xC3\x9F.xls"});
}

}  // namespace

}  // namespace titleblock
