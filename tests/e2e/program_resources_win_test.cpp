// The programs' resources as Windows reads them: the version information that
// Explorer's details and the task manager show; the first icon group, which
// Explorer, the Start menu and the taskbar show, with every size from 16 to
// 256 pixels in 32-bit colour and each image loadable at its size; and the
// icon on the progress window's title bar at 192 DPI, where the screenshot
// <output>/screenshots/progress-window-icon-192dpi.png shows it.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/base/utf16_win.h"
#include "common/desktop/progress_window_resources.h"
#include "tests/e2e/case_checks_win.h"
#include "tests/e2e/harness_win.h"

namespace titleblock {

namespace e2e {
namespace {

std::wstring ProgramPath(const Program& program) {
  const char* path = std::getenv(program.environment.c_str());
  if (!path) ADD_FAILURE() << program.environment << " is not set: run the driver through tools/e2e";
  return path ? WideFromUtf8(path) : std::wstring{};
}

// One text of the version information's German block, as UTF-8.
std::string VersionText(const std::vector<char>& information, const std::wstring& name) {
  void* value = nullptr;
  UINT length = 0;
  const std::wstring key = L"\\StringFileInfo\\040704B0\\" + name;
  if (!VerQueryValueW(information.data(), key.c_str(), &value, &length) || length == 0) return "(none)";
  return Utf8FromWide(std::wstring{static_cast<const wchar_t*>(value), length - 1});
}

TEST(ProgramResources, TheVersionInformationNamesTheProductAndSaysInGermanWhatEachProgramDoes) {
  const struct {
    const Program* program;
    std::string description;
  } programs[] = {{&kZelvik, "zelvik – Schriftfeld-Export aus der aktiven Zeichnung"},
                  {&kPranmor, "pranmor – Schriftfeld-Import in die aktive Zeichnung"}};
  for (const auto& [program, description] : programs) {
    SCOPED_TRACE(program->name);
    const std::wstring path = ProgramPath(*program);
    DWORD ignored = 0;
    std::vector<char> information(GetFileVersionInfoSizeW(path.c_str(), &ignored));
    ASSERT_FALSE(information.empty()) << "no version information";
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(information.size()), information.data()));
    EXPECT_EQ(VersionText(information, L"ProductName"), "zelvik und pranmor – Schriftfelder für Solid Edge");
    EXPECT_EQ(VersionText(information, L"FileDescription"), description);
  }
}

struct IconImage {
  int width = 0;
  int height = 0;
  int bits = 0;
  bool operator==(const IconImage&) const = default;
};

void PrintTo(const IconImage& image, std::ostream* out) {
  *out << image.width << "x" << image.height << "x" << image.bits;
}

std::vector<IconImage> EverySize() {
  std::vector<IconImage> sizes;
  for (const int size : {16, 20, 24, 32, 40, 48, 64, 256}) sizes.push_back({size, size, 32});
  return sizes;
}

// An icon group as a program's resources hold it.
#pragma pack(push, 2)
struct GroupIconHeader {
  WORD reserved, type, count;
};
struct GroupIconEntry {
  BYTE width, height, colours, reserved;
  WORD planes, bits;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

struct FreeModule {
  void operator()(HMODULE module) const { FreeLibrary(module); }
};
using ResourceModule = std::unique_ptr<std::remove_pointer_t<HMODULE>, FreeModule>;

std::optional<std::string_view> Resource(HMODULE module, const wchar_t* name, const wchar_t* type) {
  const HRSRC found = FindResourceW(module, name, type);
  if (!found) return std::nullopt;
  const HGLOBAL loaded = LoadResource(module, found);
  if (!loaded) return std::nullopt;
  return std::string_view{static_cast<const char*>(LockResource(loaded)), SizeofResource(module, found)};
}

// The images of the program's first icon group as Windows itself makes icons
// of them: each at the size its entry gives.
std::vector<IconImage> ImagesOfFirstIconGroup(const Program& program, const wchar_t*& first_group) {
  const std::wstring path = ProgramPath(program);
  if (path.empty()) return {};
  const ResourceModule module{
      LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)};
  if (!module) ADD_FAILURE() << "cannot open " << program.name << ": error " << GetLastError();
  if (!module) return {};
  first_group = nullptr;
  EnumResourceNamesW(
      module.get(), RT_GROUP_ICON,
      [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR first) -> BOOL {
        *reinterpret_cast<const wchar_t**>(first) = IS_INTRESOURCE(name) ? name : L"(a named group)";
        return FALSE;
      },
      reinterpret_cast<LONG_PTR>(&first_group));
  if (!first_group || !IS_INTRESOURCE(first_group)) return {};

  const auto group = Resource(module.get(), first_group, RT_GROUP_ICON);
  if (!group || group->size() < sizeof(GroupIconHeader)) return {};
  const auto* header = reinterpret_cast<const GroupIconHeader*>(group->data());
  const auto* entries = reinterpret_cast<const GroupIconEntry*>(header + 1);
  if (group->size() < sizeof(GroupIconHeader) + header->count * sizeof(GroupIconEntry)) return {};
  std::vector<IconImage> images;
  for (const GroupIconEntry& entry : std::span{entries, header->count}) {
    const int width = entry.width ? entry.width : 256, height = entry.height ? entry.height : 256;
    const auto image = Resource(module.get(), MAKEINTRESOURCEW(entry.id), RT_ICON);
    if (!image) {
      ADD_FAILURE() << "the image " << entry.id << " of the group is missing";
      continue;
    }
    const HICON icon =
        CreateIconFromResourceEx(reinterpret_cast<PBYTE>(const_cast<char*>(image->data())),
                                 static_cast<DWORD>(image->size()), TRUE, 0x00030000, width, height, LR_DEFAULTCOLOR);
    ICONINFO info{};
    BITMAP colour{};
    if (icon && GetIconInfo(icon, &info)) {
      if (info.hbmColor) GetObjectW(info.hbmColor, sizeof colour, &colour);
      DeleteObject(info.hbmColor);
      DeleteObject(info.hbmMask);
    }
    if (icon) DestroyIcon(icon);
    EXPECT_TRUE(icon) << "Windows makes no icon of the " << width << " pixel image";
    EXPECT_EQ(colour.bmWidth, width);
    EXPECT_EQ(colour.bmHeight, height);
    images.push_back({width, height, entry.bits});
  }
  return images;
}

TEST(ProgramResources, EachProgramShowsTheIconInEverySizeIn32BitColour) {
  for (const Program* program : {&kZelvik, &kPranmor}) {
    SCOPED_TRACE(program->name);
    const wchar_t* first_group = nullptr;
    EXPECT_EQ(ImagesOfFirstIconGroup(*program, first_group), EverySize());
    EXPECT_EQ(first_group, MAKEINTRESOURCEW(IDI_FRMPROGRESS)) << "Explorer shows another icon than the window";
  }
}

struct Rgb {
  int red, green, blue;
  bool Near(const Rgb& other) const {
    return std::abs(red - other.red) <= 16 && std::abs(green - other.green) <= 16 && std::abs(blue - other.blue) <= 16;
  }
};

// The pixels of a 24-bit bottom-up BMP file as the harness saves its
// screenshots, within the square of `side` pixels at the top left.
std::vector<Rgb> TopLeftSquare(const std::filesystem::path& bmp, int side) {
  std::ifstream file(bmp, std::ios::binary);
  BITMAPFILEHEADER file_header{};
  BITMAPINFOHEADER header{};
  file.read(reinterpret_cast<char*>(&file_header), sizeof file_header);
  file.read(reinterpret_cast<char*>(&header), sizeof header);
  if (!file || header.biBitCount != 24 || header.biHeight <= 0) return {};
  const int width = header.biWidth, height = header.biHeight, stride = (width * 3 + 3) / 4 * 4;
  std::vector<char> bits(static_cast<std::size_t>(stride) * height);
  file.seekg(file_header.bfOffBits);
  file.read(bits.data(), static_cast<std::streamsize>(bits.size()));
  std::vector<Rgb> pixels;
  for (int y = 0; y < std::min(side, height); ++y)
    for (int x = 0; x < std::min(side, width); ++x) {
      const auto* pixel = reinterpret_cast<const unsigned char*>(&bits[(height - 1 - y) * stride + x * 3]);
      pixels.push_back({pixel[2], pixel[1], pixel[0]});
    }
  return pixels;
}

// The title bar's icon shows the part and the title block in the colours
// tools/draw-icon gives them, not a scaled-up 32-pixel image and not
// Windows' default.
TEST(ProgramResources, TheProgressWindowShowsItOnItsTitleBarAt192Dpi) {
  const ScreenDpiSetting dpi{192};
  const std::string screenshot = "progress-window-icon-192dpi";
  const Outcome outcome =
      RunProgram(kZelvik, {.drawing = WithEmptySheets(DrawingFile("three_sheets.json"), 4), .screenshot = screenshot});
  ASSERT_FALSE(outcome.progress_states.empty());
  const std::vector<Rgb> corner = TopLeftSquare(OutputFolder() / "screenshots" / (screenshot + ".bmp"), 64);
  ASSERT_FALSE(corner.empty()) << "no screenshot";
  const struct {
    const char* what;
    Rgb colour;
  } colours[] = {{"the part", {31, 97, 170}}, {"the title block", {214, 232, 248}}, {"the frame", {44, 62, 80}}};
  for (const auto& [what, colour] : colours) {
    SCOPED_TRACE(what);
    const auto shown =
        std::count_if(corner.begin(), corner.end(), [&](const Rgb& pixel) { return pixel.Near(colour); });
    EXPECT_GE(shown, 16) << "the title bar does not show " << what;
  }
}

}  // namespace
}  // namespace e2e

}  // namespace titleblock
