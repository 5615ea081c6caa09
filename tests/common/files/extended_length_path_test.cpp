// The path the file functions of Windows are given: the plain form where it
// reaches, else the extended-length form, normalised, that every Windows
// takes without a policy.
#include "common/files/extended_length_path.h"

#include <gtest/gtest.h>

#include <string>

namespace titleblock {

namespace {

// Folder names of 50 characters, enough of them to pass `length`.
std::wstring Folders(std::size_t length) {
  std::wstring folders;
  for (int n = 0; folders.size() < length; ++n) folders += std::wstring(48, L'a' + n % 26) + L"\\";
  return folders;
}

struct PathCase {
  const char* what;
  std::wstring path;
  std::wstring form;
};

void PrintTo(const PathCase& c, std::ostream* out) { *out << c.what; }

class FilePathForm : public testing::TestWithParam<PathCase> {};

TEST_P(FilePathForm, IsTheFormThatReachesTheFile) { EXPECT_EQ(ExtendedLengthPath(GetParam().path), GetParam().form); }

const std::wstring kLong = Folders(300);
const std::wstring kFile =
    L"Welle \u2300"
    L"40 \u56F3\u9762.xls";

std::wstring OfLength(std::size_t length) {
  std::wstring path = L"C:\\" + Folders(length);
  path.resize(length - 1);
  return path + L"x";
}

INSTANTIATE_TEST_SUITE_P(
    Table, FilePathForm,
    testing::Values(
        PathCase{"a short path as it is", L"C:\\Plans\\Frame.xls", L"C:\\Plans\\Frame.xls"},
        PathCase{"a short network path as it is", L"\\\\server\\share\\Frame.xls", L"\\\\server\\share\\Frame.xls"},
        PathCase{"a short path keeps even its slashes and dots for the system to resolve", L"C:/Plans/./a/../Frame.xls",
                 L"C:/Plans/./a/../Frame.xls"},
        PathCase{"the longest plain path as it is", OfLength(259), OfLength(259)},
        PathCase{"one character more in the extended form", OfLength(260), L"\\\\?\\" + OfLength(260)},
        PathCase{"a long path on a drive", L"D:\\" + kLong + kFile, L"\\\\?\\D:\\" + kLong + kFile},
        PathCase{"a long network path", L"\\\\server\\share\\" + kLong + kFile,
                 L"\\\\?\\UNC\\server\\share\\" + kLong + kFile},
        PathCase{"a long path normalised: slashes, doubled separators, \".\" and \"..\"",
                 L"D:/" + kLong + L"./x\\\\y/..\\" + kFile, L"\\\\?\\D:\\" + kLong + L"x\\" + kFile},
        PathCase{"\"..\" never leaves the drive", L"D:\\..\\..\\" + kLong + kFile, L"\\\\?\\D:\\" + kLong + kFile},
        PathCase{"\"..\" never leaves the share", L"\\\\server\\share\\..\\" + kLong + kFile,
                 L"\\\\?\\UNC\\server\\share\\" + kLong + kFile},
        PathCase{"a long path in the extended form already", L"\\\\?\\D:\\" + kLong + kFile,
                 L"\\\\?\\D:\\" + kLong + kFile},
        PathCase{"a long relative path is left to the system", kLong + kFile, kLong + kFile},
        PathCase{"so is one on the current drive", L"\\" + kLong + kFile, L"\\" + kLong + kFile},
        PathCase{"and one relative to a drive's current folder", L"D:" + kLong + kFile, L"D:" + kLong + kFile}),
    [](const testing::TestParamInfo<PathCase>& info) { return "Case" + std::to_string(info.index); });

}  // namespace

}  // namespace titleblock
