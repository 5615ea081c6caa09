#include "common/desktop/progress_window_win.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "common/desktop/progress_window_resources.h"
#include "common/run/progress_view.h"
#include "tests/support/failure_of.h"
#include "tests/support/fake_platform.h"

namespace titleblock {

namespace {

// The fake platform with the real window in place of the recording one.
class FrmProgressPlatform : public FakePlatform {
 public:
  std::unique_ptr<FrmProgress> form;

  ProgressWindow& OpenProgressWindow() override {
    if (!form) form = std::make_unique<FrmProgress>(L"Drimlok");
    return *form;
  }
  void RemoveProgressWindow() override { form.reset(); }
};

std::wstring Text(HWND window) {
  wchar_t text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

struct Bar {
  int low, high, position;
  bool operator==(const Bar&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Bar& bar) {
  return out << "[" << bar.low << ".." << bar.high << "] at " << bar.position;
}

Bar BarOf(HWND window) {
  const HWND bar = GetDlgItem(window, IDC_PROGRESSBAR1);
  PBRANGE range{};
  SendMessageW(bar, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
  return {range.iLow, range.iHigh, static_cast<int>(SendMessageW(bar, PBM_GETPOS, 0, 0))};
}

// What the control shows on the screen, pixel by pixel.
std::vector<std::uint32_t> Screen(HWND control) {
  RECT area;
  GetClientRect(control, &area);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = area.right;
  info.bmiHeader.biHeight = -area.bottom;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  const HDC screen = GetDC(control);
  const HDC memory = CreateCompatibleDC(screen);
  const HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ previous = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, area.right, area.bottom, screen, 0, 0, SRCCOPY);
  GdiFlush();
  const auto* first = static_cast<const std::uint32_t*>(bits);
  std::vector<std::uint32_t> pixels(first, first + area.right * area.bottom);
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(control, screen);
  return pixels;
}

class ProgressWindow : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no screen (DISPLAY is not set)";
  }
};

TEST_F(ProgressWindow, IsCreatedHiddenWithItsCaptionAndLabel) {
  FrmProgress form(L"Castrin");
  const HWND window = form.Handle();
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_EQ(Text(window), L"Castrin");
  EXPECT_EQ(ClassOf(window), L"frmProgress");
  EXPECT_EQ(Text(GetDlgItem(window, IDC_LABEL1)), L"In Progress");
  EXPECT_EQ(Text(GetDlgItem(window, IDC_LBLTXTBOX)), L"");
  EXPECT_EQ(Text(GetDlgItem(window, IDC_LBLPRO)), L"");
  EXPECT_EQ(ClassOf(GetDlgItem(window, IDC_PROGRESSBAR1)), PROGRESS_CLASSW);
  EXPECT_EQ(BarOf(window), (Bar{0, 100, 0}));
}

// How far the bar's fill reaches on the screen, as a share of the bar: the
// last pixel of its middle row, inside its border of one pixel, that differs
// from the empty bar.
double FillShown(HWND bar, const std::vector<std::uint32_t>& empty) {
  RECT area;
  GetClientRect(bar, &area);
  const std::vector<std::uint32_t> pixels = Screen(bar);
  const std::size_t row = static_cast<std::size_t>(area.bottom / 2 * area.right);
  int reach = 0;
  for (int x = 1; x < area.right - 1; ++x)
    if (pixels[row + x] != empty[row + x]) reach = x;
  return static_cast<double>(reach) / (area.right - 2);
}

struct Placement {
  int id, left, top, width, height;
};

void ExpectPlacements(HWND form, std::initializer_list<Placement> placements) {
  for (const Placement& expected : placements) {
    RECT area;
    GetWindowRect(GetDlgItem(form, expected.id), &area);
    MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&area), 2);
    EXPECT_EQ(area.left, expected.left) << expected.id;
    EXPECT_EQ(area.top, expected.top) << expected.id;
    EXPECT_EQ(area.right - area.left, expected.width) << expected.id;
    EXPECT_EQ(area.bottom - area.top, expected.height) << expected.id;
  }
}

// The twips of the form's design divided by 15, and by 7.5 at 192 DPI.
const std::initializer_list<Placement> kAt96Dpi = {{IDC_LABEL1, 16, 40, 89, 25},
                                                   {IDC_LBLTXTBOX, 128, 40, 177, 25},
                                                   {IDC_PROGRESSBAR1, 16, 72, 289, 33},
                                                   {IDC_LBLPRO, 312, 72, 49, 33}};
const std::initializer_list<Placement> kAt192Dpi = {{IDC_LABEL1, 32, 80, 178, 50},
                                                    {IDC_LBLTXTBOX, 256, 80, 354, 50},
                                                    {IDC_PROGRESSBAR1, 32, 144, 578, 66},
                                                    {IDC_LBLPRO, 624, 144, 98, 66}};

int ScreenDpi() {
  const HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  return dpi;
}

TEST_F(ProgressWindow, LaysOutItsTwipsInPixelsOfTheScreen) {
  if (ScreenDpi() != 96) GTEST_SKIP() << "the screen has " << ScreenDpi() << " DPI";
  FrmProgress form(L"Drimlok");
  RECT client;
  GetClientRect(form.Handle(), &client);
  EXPECT_EQ(client.right, 376);
  EXPECT_EQ(client.bottom, 117);
  ExpectPlacements(form.Handle(), kAt96Dpi);
}

// The font a label draws with; the stock system font's when it has none of its own.
LOGFONTW FontOf(HWND label) {
  const auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(label, WM_GETFONT, 0, 0));
  LOGFONTW described{};
  GetObjectW(font ? font : GetStockObject(SYSTEM_FONT), sizeof described, &described);
  return described;
}

LONG FontHeight(HWND label) { return FontOf(label).lfHeight; }

// The system's message font at the system's DPI.
LOGFONTW MessageFont() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  return metrics.lfMessageFont;
}

// Every label draws with the system's message font, never the stock bitmap
// "System" font.
TEST_F(ProgressWindow, TheLabelsTakeTheSystemsMessageFont) {
  if (ScreenDpi() != 96) GTEST_SKIP() << "the screen has " << ScreenDpi() << " DPI";
  FrmProgress form(L"Drimlok");
  const LOGFONTW message = MessageFont();
  for (const int id : {IDC_LABEL1, IDC_LBLTXTBOX, IDC_LBLPRO}) {
    const HWND label = GetDlgItem(form.Handle(), id);
    ASSERT_NE(SendMessageW(label, WM_GETFONT, 0, 0), 0) << "label " << id << " keeps the stock font";
    const LOGFONTW font = FontOf(label);
    EXPECT_EQ(std::wstring{font.lfFaceName}, std::wstring{message.lfFaceName}) << id;
    EXPECT_EQ(font.lfHeight, message.lfHeight) << id;
  }
}

// As when the window is moved to a screen of 192 DPI and back: the window
// takes the rectangle Windows suggests, its controls and their font scale,
// and the drawing fills the larger bar.
TEST_F(ProgressWindow, LaysItselfOutAnewWhereWindowsSuggestsOnAScreenOfAnotherDpi) {
  if (ScreenDpi() != 96) GTEST_SKIP() << "the screen has " << ScreenDpi() << " DPI";
  FrmProgress form(L"Drimlok");
  const HWND window = form.Handle(), bar = GetDlgItem(window, IDC_PROGRESSBAR1);
  const HWND label = GetDlgItem(window, IDC_LBLTXTBOX);
  const LONG system_font_height = FontHeight(label);
  RECT at96;
  GetWindowRect(window, &at96);

  RECT suggested{200, 120, 200 + 2 * (at96.right - at96.left), 120 + 2 * (at96.bottom - at96.top)};
  SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&suggested));
  RECT placed;
  GetWindowRect(window, &placed);
  EXPECT_TRUE(EqualRect(&placed, &suggested))
      << placed.left << "," << placed.top << " " << placed.right << "," << placed.bottom;
  ExpectPlacements(window, kAt192Dpi);
  EXPECT_EQ(FontHeight(label), 2 * system_font_height);

  form.Show();
  const std::vector<std::uint32_t> empty = Screen(bar);
  form.SetBarValue(100);
  form.Repaint();
  EXPECT_NEAR(FillShown(bar, empty), 1.0, 0.02) << "the drawing kept the bar's earlier size";

  SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&at96));
  ExpectPlacements(window, kAt96Dpi);
  EXPECT_EQ(FontHeight(label), system_font_height) << "the message font at 96 DPI again";
}

TEST_F(ProgressWindow, ShowsStartAndAdvanceOfTheProgressView) {
  FrmProgressPlatform platform;
  ErrorState errors;
  ProgressView view(errors, platform);
  view.Start(5);
  const HWND window = platform.form->Handle();
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_EQ(BarOf(window), (Bar{1, 5, 1}));
  EXPECT_EQ(Text(GetDlgItem(window, IDC_LBLTXTBOX)), L"");
  EXPECT_EQ(Text(GetDlgItem(window, IDC_LBLPRO)), L"");

  view.Advance(2, 5, "Größe");
  EXPECT_EQ(Text(GetDlgItem(window, IDC_LBLTXTBOX)), L"Gr\u00f6\u00dfe");
  view.Advance(5, 5, "T1");
  EXPECT_EQ(BarOf(window), (Bar{1, 5, 5}));
  EXPECT_EQ(Text(GetDlgItem(window, IDC_LBLTXTBOX)), L"T1");
  EXPECT_EQ(Text(GetDlgItem(window, IDC_LBLPRO)), L" 100 %");
  EXPECT_FALSE(errors.failed());

  view.Hide();
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_EQ(Text(GetDlgItem(window, IDC_LBLTXTBOX)), L"T1");
  view.Close();
  EXPECT_EQ(platform.form, nullptr);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(errors.failed());
}

// A single record gives a total of 1: a bar of one step, which a run of one
// record needs so that its start does not fail.
TEST_F(ProgressWindow, StartTakesATotalOfOne) {
  FrmProgressPlatform platform;
  ErrorState errors;
  ProgressView view(errors, platform);
  view.Start(1);
  EXPECT_FALSE(errors.failed());
  EXPECT_EQ(BarOf(platform.form->Handle()), (Bar{1, 1, 1}));
}

// The import starts with a total of −1 for a file without records.
TEST_F(ProgressWindow, StartTakesATotalBelowOne) {
  for (const std::int32_t total : {0, -1}) {
    FrmProgressPlatform platform;
    ErrorState errors;
    ProgressView view(errors, platform);
    view.Start(total);
    EXPECT_EQ(errors.number(), 0) << total;
    EXPECT_EQ(BarOf(platform.form->Handle()).low, 1) << total;
    EXPECT_EQ(BarOf(platform.form->Handle()).high, total) << total;
    EXPECT_TRUE(IsWindowVisible(platform.form->Handle())) << total;
  }
}

struct BarCase {
  const char* name;
  std::function<void(FrmProgress&)> before, setting;
  bool refused;
  Bar after;
};

class ProgressWindowBarSetting : public ProgressWindow, public testing::WithParamInterface<BarCase> {};

TEST_P(ProgressWindowBarSetting, RefusesWhatLiesOutsideItsRange) {
  FrmProgress form(L"Drimlok");
  if (GetParam().before) GetParam().before(form);
  const std::int32_t number = FailureNumber([&] { GetParam().setting(form); });
  EXPECT_EQ(number, GetParam().refused ? errors::kInvalidPropertyValue : 0);
  EXPECT_EQ(BarOf(form.Handle()), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProgressWindowBarSetting,
    testing::Values(
        BarCase{"MaximumAtMinimum",
                [](FrmProgress& f) { f.SetBarMinimum(1); },
                [](FrmProgress& f) { f.SetBarMaximum(1); },
                false,
                {1, 1, 1}},
        BarCase{"MaximumBelowMinimum", nullptr, [](FrmProgress& f) { f.SetBarMaximum(-1); }, false, {0, -1, -1}},
        BarCase{"MinimumAboveMaximum", nullptr, [](FrmProgress& f) { f.SetBarMinimum(101); }, false, {101, 100, 100}},
        BarCase{"ValueBetweenTheEndsOfAReversedRange",
                [](FrmProgress& f) { f.SetBarMinimum(1); },
                [](FrmProgress& f) {
                  f.SetBarMaximum(-1);
                  f.SetBarValue(0);
                },
                false,
                {1, -1, -1}},
        BarCase{"ValueBeyondTheEndsOfAReversedRange",
                [](FrmProgress& f) {
                  f.SetBarMinimum(1);
                  f.SetBarMaximum(-1);
                },
                [](FrmProgress& f) { f.SetBarValue(2); },
                true,
                {1, -1, -1}},
        BarCase{"MaximumBeyondInt", nullptr, [](FrmProgress& f) { f.SetBarMaximum(3e9f); }, true, {0, 100, 0}},
        BarCase{"ValueAboveMaximum", nullptr, [](FrmProgress& f) { f.SetBarValue(100.5f); }, true, {0, 100, 0}},
        BarCase{"ValueBelowMinimum",
                [](FrmProgress& f) { f.SetBarValue(7); },
                [](FrmProgress& f) { f.SetBarValue(-0.5f); },
                true,
                {0, 100, 7}},
        BarCase{"ValueNotANumber", nullptr, [](FrmProgress& f) { f.SetBarValue(std::nanf("")); }, true, {0, 100, 0}},
        BarCase{"MaximumRoundsHalfToEven", nullptr, [](FrmProgress& f) { f.SetBarMaximum(2.5f); }, false, {0, 2, 0}},
        BarCase{"ValueRoundsHalfToEven",
                [](FrmProgress& f) { f.SetBarMaximum(2.5f); },
                [](FrmProgress& f) { f.SetBarValue(2.5f); },
                false,
                {0, 2, 2}},
        BarCase{"ValueRoundsHalfUpToEven", nullptr, [](FrmProgress& f) { f.SetBarValue(1.5f); }, false, {0, 100, 2}},
        BarCase{"ValueFollowsAShrinkingMaximum",
                [](FrmProgress& f) { f.SetBarValue(50); },
                [](FrmProgress& f) { f.SetBarMaximum(10); },
                false,
                {0, 10, 10}}),
    [](const testing::TestParamInfo<BarCase>& info) { return info.param.name; });

TEST_F(ProgressWindow, ChangesTheScreenOnlyWhenRepainted) {
  FrmProgress form(L"Drimlok");
  form.Show();
  const HWND bar = GetDlgItem(form.Handle(), IDC_PROGRESSBAR1);
  const HWND id = GetDlgItem(form.Handle(), IDC_LBLTXTBOX);
  const HWND percentage = GetDlgItem(form.Handle(), IDC_LBLPRO);
  const auto bar_before = Screen(bar), id_before = Screen(id), percentage_before = Screen(percentage);

  form.SetBarValue(60);
  form.SetTxtBoxCaption("T1");
  form.SetProCaption(" 60 %");
  EXPECT_TRUE(Screen(bar) == bar_before) << "the bar painted at once";
  EXPECT_TRUE(Screen(id) == id_before) << "lblTxtBox painted at once";
  EXPECT_TRUE(Screen(percentage) == percentage_before) << "lblPro painted at once";

  form.Repaint();
  EXPECT_TRUE(Screen(bar) != bar_before) << "the bar was not repainted";
  EXPECT_TRUE(Screen(id) != id_before) << "lblTxtBox was not repainted";
  EXPECT_TRUE(Screen(percentage) != percentage_before) << "lblPro was not repainted";
}

// Each Advance's one repaint shows the bar at the value just set, not where
// an earlier repaint or an animation left it.
TEST_F(ProgressWindow, EachAdvanceShowsTheBarAtItsNewValue) {
  FrmProgressPlatform platform;
  ErrorState errors;
  ProgressView view(errors, platform);
  view.Start(11);
  const HWND bar = GetDlgItem(platform.form->Handle(), IDC_PROGRESSBAR1);
  const std::vector<std::uint32_t> empty = Screen(bar);
  for (const std::int32_t done : {3, 6, 8, 11, 4}) {
    view.Advance(done, 11, "T1");
    EXPECT_NEAR(FillShown(bar, empty), (done - 1) / 10.0, 0.1) << "after Advance(" << done << ", 11)";
  }
  EXPECT_FALSE(errors.failed());
}

TEST_F(ProgressWindow, ClosingFromTheTitleBarEndsTheRun) {
  FrmProgress form(L"Drimlok");
  form.Show();
  PostMessageW(form.Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
  form.RunUntilClosed();
  EXPECT_EQ(form.Handle(), nullptr);
  EXPECT_EQ(FailureNumber([&] { form.SetProCaption(" 1 %"); }), errors::kObjectUnloaded);
  EXPECT_EQ(FailureNumber([&] { form.SetBarValue(1); }), errors::kObjectUnloaded);
  EXPECT_EQ(FailureNumber([&] { form.Show(); }), errors::kObjectUnloaded);
  form.RunUntilClosed();
}

TEST_F(ProgressWindow, ACloseSentFromAnotherThreadEndsTheRun) {
  FrmProgress form(L"Drimlok");
  form.Show();
  const HWND window = form.Handle();
  std::thread closer([window] { SendMessageW(window, WM_CLOSE, 0, 0); });
  form.RunUntilClosed();
  closer.join();
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(ProgressWindow, AHiddenWindowDoesNotKeepTheRunGoing) {
  FrmProgress form(L"Drimlok");
  form.Show();
  form.Hide();
  PostMessageW(form.Handle(), WM_CLOSE, 0, 0);
  form.RunUntilClosed();
  EXPECT_TRUE(IsWindow(form.Handle())) << "a pending message was handled";
  MSG message;
  while (PeekMessageW(&message, form.Handle(), 0, 0, PM_REMOVE)) {
  }
}

TEST_F(ProgressWindow, IsRemovedWithItsObject) {
  HWND window;
  {
    FrmProgress form(L"Drimlok");
    form.Show();
    window = form.Handle();
  }
  EXPECT_FALSE(IsWindow(window));
}

}  // namespace

}  // namespace titleblock
