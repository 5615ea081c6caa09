#include "common/desktop/progress_window_win.h"

#include <commctrl.h>
#include <uxtheme.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "common/base/error_state.h"
#include "common/base/utf16_win.h"
#include "common/base/windows_error_win.h"
#include "common/desktop/progress_window_resources.h"
#include "common/desktop/window_placement.h"
#include "common/desktop/window_placement_win.h"

namespace titleblock {

namespace {

constexpr wchar_t kClassName[] = L"frmProgress";
// Closable and minimisable from its title bar, not resizable.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr int kClientWidth = 5640, kClientHeight = 1755;  // twips

struct ControlLayout {
  int id;
  const wchar_t* window_class;
  DWORD style;
  const wchar_t* text;
  int left, top, width, height;  // twips, in the client area
};

// The labels take the system's message font (LabelFont); no colour or
// alignment is set. Texts show as they are, with no "&" taken for a mnemonic.
constexpr ControlLayout kControls[] = {
    {IDC_LABEL1, L"STATIC", SS_NOPREFIX, L"In Progress", 240, 600, 1335, 375},
    {IDC_LBLTXTBOX, L"STATIC", SS_NOPREFIX, L"", 1920, 600, 2655, 375},
    {IDC_PROGRESSBAR1, PROGRESS_CLASSW, 0, L"", 240, 1080, 4335, 495},
    {IDC_LBLPRO, L"STATIC", SS_NOPREFIX, L"", 4680, 1080, 735, 495},
};

[[noreturn]] void RefuseBarSetting(const char* what) {
  Fail(errors::kInvalidPropertyValue, std::string{"Invalid property value: "} + what);
}

// The common-controls bar takes whole numbers: a setting rounds half to even,
// and one with no int to round to is refused.
int BarUnits(float setting) {
  const double rounded = std::nearbyint(static_cast<double>(setting));
  if (!(rounded >= INT_MIN && rounded <= INT_MAX)) RefuseBarSetting("no whole number on the bar");
  return static_cast<int>(rounded);
}

int Pixels(int twips, int dpi) { return MulDiv(twips, dpi, 1440); }

// A function of user32 that older systems lack, or nullptr.
template <class Function>
Function User32Function(const char* name) noexcept {
  const HMODULE user32 = GetModuleHandleW(L"user32.dll");
  const FARPROC found = user32 ? GetProcAddress(user32, name) : nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

// The DPI that the screen's DC and the system font are made for.
int SystemDpi() noexcept {
  const WindowDc screen{nullptr};
  return screen.get() ? GetDeviceCaps(screen.get(), LOGPIXELSY) : 96;
}

// The DPI of the screen the window is on, where user32 tells it (Windows 10
// 1607 and later); else the system's, which is then every screen's.
int DpiOf(HWND window) noexcept {
  static const auto get_dpi_for_window = User32Function<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
  const UINT dpi = get_dpi_for_window ? get_dpi_for_window(window) : 0;
  return dpi != 0 ? static_cast<int>(dpi) : SystemDpi();
}

// The window's size for its client area at `dpi`: title bar and border as
// the system draws them at that DPI, where it can tell.
SIZE FrameSize(int dpi) noexcept {
  static const auto adjust_for_dpi =
      User32Function<BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT)>("AdjustWindowRectExForDpi");
  RECT frame{0, 0, Pixels(kClientWidth, dpi), Pixels(kClientHeight, dpi)};
  if (!adjust_for_dpi || (adjust_for_dpi(&frame, kStyle, FALSE, 0, static_cast<UINT>(dpi)) == 0))
    AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
  return {frame.right - frame.left, frame.bottom - frame.top};
}

// The system's message font at `dpi`, which the labels draw with: as
// NONCLIENTMETRICS gives it for that DPI where user32 tells it (Windows 10
// 1607 and later), else as it gives it for the system's DPI, scaled.
GdiObject LabelFont(int dpi) noexcept {
  static const auto metrics_for_dpi =
      User32Function<BOOL(WINAPI*)(UINT, UINT, void*, UINT, UINT)>("SystemParametersInfoForDpi");
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (metrics_for_dpi != nullptr &&
      metrics_for_dpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, static_cast<UINT>(dpi)) != 0)
    return GdiObject{CreateFontIndirectW(&metrics.lfMessageFont)};
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0) == 0) return GdiObject{};
  LOGFONTW& font = metrics.lfMessageFont;
  const int system_dpi = SystemDpi();
  font.lfHeight = MulDiv(font.lfHeight, dpi, system_dpi);
  font.lfWidth = MulDiv(font.lfWidth, dpi, system_dpi);
  return GdiObject{CreateFontIndirectW(&font)};
}

const wchar_t* RegisteredClass(HINSTANCE instance, WNDPROC procedure) {
  static const ATOM atom = [&] {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = instance;
    window_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_FRMPROGRESS));
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // The face colour, which the labels paint their own background with.
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    window_class.lpszClassName = kClassName;
    return RegisterClassExW(&window_class);
  }();
  if (atom == 0) LastError().Throw("frmProgress's window class cannot be registered");
  return kClassName;
}

// The bar paints a change of its position when it next handles messages,
// which the waits of a run's automation calls let it do; so it never paints
// itself onto the screen, and the window's drawing draws it through WM_PRINT,
// which reaches the bar's own procedure below this one. Subclassed by its
// window procedure, not SetWindowSubclass: every message to the bar, the
// position the run sets for each record among them, would look its subclass
// up in the window's properties, which wine asks its server for (measured:
// 0.2 ms a message, most of what an Advance cost). The bar class's own
// procedure is one for the process.
WNDPROC bar_procedure = nullptr;

LRESULT CALLBACK BarWithoutPaint(HWND bar, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
  switch (message) {
    case WM_PAINT:
      ValidateRect(bar, nullptr);
      return 0;
    case WM_ERASEBKGND:
      return 1;
  }
  return CallWindowProcW(bar_procedure, bar, message, wparam, lparam);
}

bool KeepFromPaintingItself(HWND bar) noexcept {
  const auto own = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(bar, GWLP_WNDPROC));
  if (!own || (bar_procedure && bar_procedure != own)) return false;
  bar_procedure = own;
  return SetWindowLongPtrW(bar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(BarWithoutPaint)) != 0;
}

RECT PixelArea(const ControlLayout& layout, int dpi) noexcept {
  const int left = Pixels(layout.left, dpi), top = Pixels(layout.top, dpi);
  return {left, top, left + Pixels(layout.width, dpi), top + Pixels(layout.height, dpi)};
}

}  // namespace

FrmProgress::FrmProgress(const std::wstring& caption, HWND placed_by) {
  const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  const wchar_t* window_class = RegisteredClass(instance, WindowProc);

  // Made on its monitor, sized for the system's DPI; once the window is on
  // that screen, WM_CREATE sizes it for that screen's, and it is centred.
  const ScreenRect work = WorkAreaFor(placed_by);
  const SIZE frame = FrameSize(SystemDpi());
  const ScreenRect first = CentredIn(work, frame.cx, frame.cy);
  CreateWindowExW(0, window_class, caption.c_str(), kStyle, first.left, first.top, frame.cx, frame.cy, nullptr, nullptr,
                  instance, this);
  if (!window_) LastError().Throw("frmProgress cannot be created");
  RECT sized;
  GetWindowRect(window_, &sized);
  const ScreenRect placed = CentredIn(work, sized.right - sized.left, sized.bottom - sized.top);
  SetWindowPos(window_, nullptr, placed.left, placed.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

FrmProgress::~FrmProgress() {
  if (window_) DestroyWindow(window_);
}

LRESULT CALLBACK FrmProgress::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<FrmProgress*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<FrmProgress*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  return self ? self->HandleMessage(message, wparam, lparam) : DefWindowProcW(window, message, wparam, lparam);
}

LRESULT FrmProgress::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) noexcept {
  const HWND window = window_;  // cleared while WM_NCDESTROY is handled
  switch (message) {
    case WM_CREATE:
      return OnCreate() ? 0 : -1;
    case WM_ERASEBKGND:
      return 1;  // the paint covers the whole client area
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_DPICHANGED:
      OnDpiChanged(LOWORD(wparam), *reinterpret_cast<const RECT*>(lparam));
      return 0;
    case WM_CLOSE:
      OnClose();
      return 0;
    case WM_NCDESTROY:
      OnNcDestroy();
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// The bar is drawn without visual styles: the themed bar moves its fill
// towards a new position on timers, which a run that never handles messages
// does not serve, while the plain bar draws exactly its position whenever it
// is painted, into the frame's bitmap too.
// (A blank names no theme: wine refuses the empty name that Windows also takes.)
bool FrmProgress::OnCreate() noexcept {
  for (std::size_t index = 0; index < std::size(kControls); ++index) {
    const ControlLayout& control = kControls[index];
    const HWND child = CreateWindowExW(0, control.window_class, control.text, WS_CHILD | WS_VISIBLE | control.style, 0,
                                       0, 0, 0, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.id)),
                                       GetModuleHandleW(nullptr), nullptr);
    if (!child) return false;
    if (control.id == IDC_PROGRESSBAR1) {
      SetWindowTheme(child, L" ", L" ");
      if (!KeepFromPaintingItself(child)) return false;
    }
    controls_[index] = child;
  }
  return LayOut(DpiOf(window_), nullptr);
}

// Windows suggests where the window goes on the screen of the new DPI; the
// layout follows it, and the next paint draws the frame anew.
void FrmProgress::OnDpiChanged(int dpi, const RECT& suggested) noexcept {
  LayOut(dpi, &suggested);
  InvalidateRect(window_, nullptr, FALSE);
}

// Everything in pixels at `dpi`: the window (at `frame` on the screen, or
// where it is), the controls, their font and the bitmaps of the drawing.
bool FrmProgress::LayOut(int dpi, const RECT* frame) noexcept {
  dpi_ = dpi;
  constexpr UINT kJustPlace = SWP_NOZORDER | SWP_NOACTIVATE;
  if (frame) {
    SetWindowPos(window_, nullptr, frame->left, frame->top, frame->right - frame->left, frame->bottom - frame->top,
                 kJustPlace);
  } else {
    const SIZE size = FrameSize(dpi);
    SetWindowPos(window_, nullptr, 0, 0, size.cx, size.cy, kJustPlace | SWP_NOMOVE);
  }
  GdiObject font = LabelFont(dpi);
  int widest = 0, highest = 0;
  for (std::size_t index = 0; index < std::size(kControls); ++index) {
    const RECT area = PixelArea(kControls[index], dpi);
    SetWindowPos(controls_[index], nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
                 kJustPlace);
    SendMessageW(controls_[index], WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
    widest = std::max<int>(widest, area.right - area.left);
    highest = std::max<int>(highest, area.bottom - area.top);
  }
  font_ = std::move(font);  // the font before goes once no control holds it

  RECT client;
  GetClientRect(window_, &client);
  const WindowDc screen{window_};
  frame_ = OffscreenBitmap{screen.get(), client.right, client.bottom};
  piece_ = OffscreenBitmap{screen.get(), widest, highest};
  return frame_ && piece_;
}

// A paint the window system asks for draws the same frame as Repaint.
void FrmProgress::OnPaint() noexcept {
  const PaintDc target{window_};
  DrawClientArea(target.get());
}

// The background and each control as it would paint itself, in the bitmap;
// then the bitmap onto `target` in one blit. The window does not clip its
// children, so the blit covers them too. Each control paints at the origin
// of a piece of its own size first, its border (the plain bar's edge)
// included: the labels clip their painting to their client area in device
// coordinates, which an origin moved within the frame would miss.
void FrmProgress::DrawClientArea(HDC target) noexcept {
  const HDC frame = frame_.dc(), piece = piece_.dc();
  if (!frame || !piece || !target) return;
  RECT client;
  GetClientRect(window_, &client);
  FillRect(frame, &client, GetSysColorBrush(COLOR_BTNFACE));
  for (std::size_t index = 0; index < std::size(kControls); ++index) {
    const RECT area = PixelArea(kControls[index], dpi_);
    const int width = area.right - area.left, height = area.bottom - area.top;
    SendMessageW(controls_[index], WM_PRINT, reinterpret_cast<WPARAM>(piece), PRF_NONCLIENT | PRF_CLIENT);
    BitBlt(frame, area.left, area.top, width, height, piece, 0, 0, SRCCOPY);
  }
  BitBlt(target, 0, 0, client.right, client.bottom, frame, 0, 0, SRCCOPY);
}

// Closed during a run, the window is gone at once, and the run ends at its next record.
void FrmProgress::OnClose() noexcept {
  closed_by_user_ = true;
  DestroyWindow(window_);
}

// A close sent from another thread or process is handled inside GetMessage,
// which would go on waiting; the posted message lets RunUntilClosed see it.
void FrmProgress::OnNcDestroy() noexcept {
  SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  window_ = nullptr;
  PostMessageW(nullptr, WM_NULL, 0, 0);
}

HWND FrmProgress::Live() const {
  if (!window_) Fail(errors::kObjectUnloaded, "frmProgress is closed");
  return window_;
}

HWND FrmProgress::Control(int id) const {
  Live();
  for (std::size_t index = 0; index < std::size(kControls); ++index)
    if (kControls[index].id == id) return controls_[index];
  Fail(E_INVALIDARG, "frmProgress has no such control");
}

void FrmProgress::SetRange(float minimum, float maximum) {
  const int low = BarUnits(minimum), high = BarUnits(maximum);
  SendMessageW(Control(IDC_PROGRESSBAR1), PBM_SETRANGE32, low, high);
  bar_minimum_ = minimum;
  bar_maximum_ = maximum;
}

// A maximum below the minimum is taken as it comes, as a run may start the bar
// so (the import, for a file of zero bytes).
void FrmProgress::SetBarMinimum(float minimum) { SetRange(minimum, bar_maximum_); }

void FrmProgress::SetBarMaximum(float maximum) { SetRange(bar_minimum_, maximum); }

// A value between the range's two ends, whichever is the larger.
void FrmProgress::SetBarValue(float value) {
  if (!(value >= std::min(bar_minimum_, bar_maximum_) && value <= std::max(bar_minimum_, bar_maximum_)))
    RefuseBarSetting("value outside the bar's range");
  const int position = BarUnits(value);
  SendMessageW(Control(IDC_PROGRESSBAR1), PBM_SETPOS, position, 0);
}

// A label shows its window text. Setting that text alone, without the label's
// own handling of WM_SETTEXT, which paints or invalidates the label at once,
// leaves the screen as it is until Repaint.
void FrmProgress::SetCaption(int id, const std::string& text) {
  std::wstring wide = WideFromUtf8(text);
  const HWND label = Control(id);
  std::wstring& shown = captions_[id == IDC_LBLPRO ? 1 : 0];
  if (wide == shown) return;  // the percentage stays for many records: not set again
  SetLastError(0);
  if (DefWindowProcW(label, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str())) == 0)
    LastError().Throw("a label refuses its caption");
  shown = std::move(wide);
}

void FrmProgress::SetTxtBoxCaption(const std::string& text) { SetCaption(IDC_LBLTXTBOX, text); }

void FrmProgress::SetProCaption(const std::string& text) { SetCaption(IDC_LBLPRO, text); }

// Paints at once, without handling any pending message: one drawing of the
// whole client area, the controls included.
void FrmProgress::Repaint() {
  const WindowDc screen{Live()};
  DrawClientArea(screen.get());
}

// Shows the window and paints what it holds, without waiting for anything.
// The first ShowWindow of a process takes the show state its start gave
// (STARTUPINFO) in place of the one asked for; a second call, where that
// left the window minimised, maximised or hidden, shows it normally.
void FrmProgress::Show() {
  const HWND window = Live();
  ShowWindow(window, SW_SHOWNORMAL);
  if (IsWindowVisible(window) == 0 || IsIconic(window) != 0 || IsZoomed(window) != 0) ShowWindow(window, SW_SHOWNORMAL);
  RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void FrmProgress::Hide() { ShowWindow(Live(), SW_HIDE); }

void FrmProgress::RunUntilClosed() {
  MSG message;
  while (window_ && (IsWindowVisible(window_) != 0) && GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace titleblock
