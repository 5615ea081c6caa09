// The temporary file's name: short whatever the target's, tied to the
// target's name, and recognised again only as ours for that target.
#include "common/files/temporary_name.h"

#include <gtest/gtest.h>

namespace titleblock {

namespace {

TEST(TemporaryName, IsShortAndTiedToTheTargetsName) {
  const std::string long_name = std::string(250, 'a') + ".xls";
  for (const std::string& target : {std::string{"Zeichnung.xls"}, long_name}) {
    for (int attempt : {0, 1, 100}) {
      const std::string name = TemporaryName(target, attempt);
      EXPECT_LE(name.size(), 24U) << name;
      EXPECT_TRUE(name.starts_with("~zelvik-") && name.ends_with(".tmp")) << name;
      EXPECT_TRUE(IsTemporaryNameOf(name, target)) << name;
      const std::string backup = BackupNameOf(name);
      EXPECT_TRUE(backup.ends_with(".alt.tmp") && backup != name) << backup;
      EXPECT_TRUE(IsTemporaryNameOf(backup, target)) << backup << ": a leftover backup is found too";
    }
  }
  EXPECT_NE(TemporaryName("Zeichnung.xls", 0), TemporaryName("Zeichnung2.xls", 0));
  EXPECT_EQ(TemporaryName("Zeichnung.xls", 0), TemporaryName("ZEICHNUNG.XLS", 0)) << "Windows compares names so";
}

// Only a name of our own pattern for this very target is taken for a
// leftover: a user's file, or another drawing's temporary file, never.
TEST(TemporaryName, RecognisesNoOtherName) {
  const std::string target = "Zeichnung.xls";
  const std::string ours = TemporaryName(target, 3);
  const std::string stem = ours.substr(0, ours.rfind('-') + 1);
  for (const std::string& other : {
           TemporaryName("Welle.xls", 3),
           std::string{"Zeichnung.xls"},
           std::string{"~zelvik-notes.tmp"},
           stem + ".tmp",
           stem + "3.tmp.bak",
           stem + "3x.tmp",
           stem + "-3.tmp",
           stem + "123456.tmp",
           stem + ".alt.tmp",
           stem + "3.alt.alt.tmp",
           "x" + ours,
           ours + ".tmp",
       })
    EXPECT_FALSE(IsTemporaryNameOf(other, target)) << other;
}

TEST(TemporaryName, FileNameAndFolderOfAPath) {
  EXPECT_EQ(FileNameOf("C:\\Plans\\Frame.xls"), "Frame.xls");
  EXPECT_EQ(FolderOf("C:\\Plans\\Frame.xls"), "C:\\Plans");
  EXPECT_EQ(FileNameOf("/tmp/a/Frame.xls"), "Frame.xls");
  EXPECT_EQ(FolderOf("\\\\server\\share\\Frame.xls"), "\\\\server\\share");
  EXPECT_EQ(FileNameOf("Frame.xls"), "Frame.xls");
  EXPECT_EQ(FolderOf("Frame.xls"), "");
}

}  // namespace

}  // namespace titleblock
