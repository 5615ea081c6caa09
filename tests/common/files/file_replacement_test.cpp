#include "common/files/file_replacement.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>

namespace titleblock {

namespace {

// Files as names and contents; Replace fails as Windows documents each code.
class FakeFolder final : public ReplacementSteps {
 public:
  explicit FakeFolder(std::map<std::string, std::string> before, std::optional<std::uint32_t> replace_fails = {},
                      std::uint32_t move_fails = 0, bool replace_loses_target = false)
      : files(std::move(before)),
        replace_fails_with(replace_fails),
        move_fails_with(move_fails),
        replace_loses_target_(replace_loses_target) {}

  std::map<std::string, std::string> files;
  std::optional<std::uint32_t> replace_fails_with;
  std::uint32_t move_fails_with = 0;

  std::uint32_t Replace(const std::string& target, const std::string& replacement, const std::string& backup) override {
    if (!replace_fails_with) {
      files[backup] = files.at(target);
      files[target] = files.at(replacement);
      files.erase(replacement);
      return 0;
    }
    if (replace_loses_target_) {
      files.erase(target);  // as Windows documents 1176 without a backup name
    } else if (*replace_fails_with == win32::kUnableToMoveReplacement2) {
      files[backup] = files.at(target);  // the replaced file is under the backup name
      files.erase(target);
    }  // 1176 with a backup name, and the rest: both keep their names
    return *replace_fails_with;
  }
  std::uint32_t Move(const std::string& from, const std::string& to) override {
    if (move_fails_with != 0) return move_fails_with;
    files[to] = files.at(from);
    files.erase(from);
    return 0;
  }
  bool Exists(const std::string& path) override { return files.contains(path); }
  void Remove(const std::string& path) override { files.erase(path); }

 private:
  bool replace_loses_target_;
};

const std::map<std::string, std::string> kBefore{{"a.xls", "earlier"}, {"~new.tmp", "new"}};

TEST(FileReplacement, PutsTheNewFileInPlaceAndRemovesTheBackup) {
  FakeFolder folder{kBefore};
  const Placement placed = PutInPlace(folder, "a.xls", "~new.tmp", "~backup.tmp");
  EXPECT_EQ(placed.code, 0U);
  EXPECT_EQ(folder.files, (std::map<std::string, std::string>{{"a.xls", "new"}}));
}

// What the caller does after a failure: removes the new file unless it is kept.
std::map<std::string, std::string> AfterFailure(FakeFolder& folder, const Placement& placed) {
  if (!placed.new_file_kept) folder.Remove("~new.tmp");
  return folder.files;
}

TEST(FileReplacement, AFailedReplacementNeverLosesTheEarlierFile) {
  const struct {
    const char* name;
    std::uint32_t replace_code;
    std::uint32_t move_code;
    bool again;
    bool kept;
    std::map<std::string, std::string> after;
  } cases[] = {
      {"1176: both keep their names", win32::kUnableToMoveReplacement, 0, true, false, {{"a.xls", "earlier"}}},
      {"1177: the earlier file put back", win32::kUnableToMoveReplacement2, 0, true, false, {{"a.xls", "earlier"}}},
      {"1177, and it cannot be put back: the new file takes its place",
       win32::kUnableToMoveReplacement2,
       win32::kAccessDenied,
       false,
       true,
       {{"~backup.tmp", "earlier"}, {"~new.tmp", "new"}}},
      {"1175: both keep their names", win32::kUnableToRemoveReplaced, 0, true, false, {{"a.xls", "earlier"}}},
      {"held", win32::kSharingViolation, 0, true, false, {{"a.xls", "earlier"}}},
      {"any other failure", 87, 0, false, false, {{"a.xls", "earlier"}}},
  };
  for (const auto& [name, replace_code, move_code, again, kept, after] : cases) {
    SCOPED_TRACE(name);
    FakeFolder folder{kBefore, replace_code, move_code};
    const Placement placed = PutInPlace(folder, "a.xls", "~new.tmp", "~backup.tmp");
    EXPECT_NE(placed.code, 0U);
    EXPECT_EQ(placed.again, again);
    EXPECT_EQ(placed.new_file_kept, kept);
    EXPECT_EQ(AfterFailure(folder, placed), after);
  }
}

// Windows' own words for 1176 without a backup name: the replaced file no
// longer exists and the replacement keeps its name. The new file, the one
// copy left, then takes the target's name, or stays.
TEST(FileReplacement, ATargetGoneAfterAFailureNeverCostsTheNewFile) {
  for (const std::uint32_t move_code : {0U, win32::kAccessDenied}) {
    FakeFolder folder{kBefore, win32::kUnableToMoveReplacement, move_code, true};
    const Placement placed = PutInPlace(folder, "a.xls", "~new.tmp", "~backup.tmp");
    if (move_code == 0) {
      EXPECT_EQ(placed.code, 0U);
      EXPECT_EQ(folder.files, (std::map<std::string, std::string>{{"a.xls", "new"}}));
    } else {
      EXPECT_TRUE(placed.new_file_kept);
      EXPECT_EQ(AfterFailure(folder, placed), (std::map<std::string, std::string>{{"~new.tmp", "new"}}));
    }
  }
}

TEST(FileReplacement, AFolderWithoutReplacementTakesTheNewFileByAMove) {
  for (const std::uint32_t code : {win32::kInvalidFunction, win32::kNotSupported}) {
    FakeFolder folder{kBefore, code};
    EXPECT_EQ(PutInPlace(folder, "a.xls", "~new.tmp", "~backup.tmp").code, 0U);
    EXPECT_EQ(folder.files, (std::map<std::string, std::string>{{"a.xls", "new"}}));
  }
}

TEST(FileReplacement, WithoutAnEarlierFileTheNewOneIsMoved) {
  FakeFolder folder{{{"~new.tmp", "new"}}};
  EXPECT_EQ(PutInPlace(folder, "a.xls", "~new.tmp", "~backup.tmp").code, 0U);
  EXPECT_EQ(folder.files, (std::map<std::string, std::string>{{"a.xls", "new"}}));
}

}  // namespace

}  // namespace titleblock
