#include "common/progress_window_win.h"

#include <commctrl.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "common/codepage_win.h"
#include "common/error_state.h"
#include "common/progress_window_resources.h"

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

// No font, colour or alignment is set: the controls keep the window system's
// defaults. Texts show as they are, with no "&" taken for a mnemonic.
constexpr ControlLayout kControls[] = {
    {IDC_LABEL1, L"STATIC", SS_NOPREFIX, L"In Progress", 240, 600, 1335, 375},
    {IDC_LBLTXTBOX, L"STATIC", SS_NOPREFIX, L"", 1920, 600, 2655, 375},
    {IDC_PROGRESSBAR1, PROGRESS_CLASSW, 0, L"", 240, 1080, 4335, 495},
    {IDC_LBLPRO, L"STATIC", SS_NOPREFIX, L"", 4680, 1080, 735, 495},
};

[[noreturn]] void FailWithLastError(const char* what) {
  const DWORD code = GetLastError();
  Fail(code != 0 ? HRESULT_FROM_WIN32(code) : E_FAIL, what);
}

[[noreturn]] void RefuseBarSetting(const char* what) {
  Fail(error::kInvalidPropertyValue, std::string{"Invalid property value: "} + what);
}

// The common-controls bar takes whole numbers: a setting rounds half to even,
// and one with no int to round to is refused.
int BarUnits(float setting) {
  const double rounded = std::nearbyint(static_cast<double>(setting));
  if (!(rounded >= INT_MIN && rounded <= INT_MAX)) RefuseBarSetting("no whole number on the bar");
  return static_cast<int>(rounded);
}

int Pixels(int twips, int dpi) { return MulDiv(twips, dpi, 1440); }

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
  if (atom == 0) FailWithLastError("frmProgress's window class cannot be registered");
  return kClassName;
}

// Labels and bars paint a change at once; while one of them changes, it is
// kept from painting, so that the screen changes only at Repaint.
class PaintingHeld {
 public:
  explicit PaintingHeld(HWND control) : control_(control) { SendMessageW(control_, WM_SETREDRAW, FALSE, 0); }
  ~PaintingHeld() { SendMessageW(control_, WM_SETREDRAW, TRUE, 0); }
  PaintingHeld(const PaintingHeld&) = delete;
  PaintingHeld& operator=(const PaintingHeld&) = delete;

 private:
  HWND control_;
};

}  // namespace

FrmProgress::FrmProgress(const std::wstring& caption) {
  const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  const wchar_t* window_class = RegisteredClass(instance, WindowProc);

  // Twips become pixels at the DPI the window system gives this process.
  const HDC screen = GetDC(nullptr);
  dpi_x_ = GetDeviceCaps(screen, LOGPIXELSX);
  dpi_y_ = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);

  RECT frame{0, 0, Pixels(kClientWidth, dpi_x_), Pixels(kClientHeight, dpi_y_)};
  AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
  CreateWindowExW(0, window_class, caption.c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                  frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance, this);
  if (!window_) FailWithLastError("frmProgress cannot be created");
}

FrmProgress::~FrmProgress() {
  if (window_) DestroyWindow(window_);
}

LRESULT CALLBACK FrmProgress::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<FrmProgress*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<FrmProgress*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  return self ? self->HandleMessage(message, wparam, lparam) : DefWindowProcW(window, message, wparam, lparam);
}

LRESULT FrmProgress::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  const HWND window = window_;  // cleared while WM_NCDESTROY is handled
  switch (message) {
    case WM_CREATE:
      return OnCreate() ? 0 : -1;
    case WM_CLOSE:
      OnClose();
      return 0;
    case WM_NCDESTROY:
      OnNcDestroy();
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

bool FrmProgress::OnCreate() {
  for (const ControlLayout& control : kControls) {
    const HWND child = CreateWindowExW(
        0, control.window_class, control.text, WS_CHILD | WS_VISIBLE | control.style,
        Pixels(control.left, dpi_x_), Pixels(control.top, dpi_y_), Pixels(control.width, dpi_x_),
        Pixels(control.height, dpi_y_), window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.id)),
        GetModuleHandleW(nullptr), nullptr);
    if (!child) return false;
  }
  return true;
}

void FrmProgress::OnClose() { DestroyWindow(window_); }

// A close sent from another thread or process is handled inside GetMessage,
// which would go on waiting; the posted message lets RunUntilClosed see it.
void FrmProgress::OnNcDestroy() {
  SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  window_ = nullptr;
  PostMessageW(nullptr, WM_NULL, 0, 0);
}

HWND FrmProgress::Live() const {
  if (!window_) Fail(error::kObjectUnloaded, "frmProgress is closed");
  return window_;
}

HWND FrmProgress::Control(int id) const {
  const HWND control = GetDlgItem(Live(), id);
  if (!control) FailWithLastError("frmProgress has lost a control");
  return control;
}

void FrmProgress::SetRange(float minimum, float maximum) {
  const int low = BarUnits(minimum), high = BarUnits(maximum);
  const HWND bar = Control(IDC_PROGRESSBAR1);
  PaintingHeld held(bar);
  SendMessageW(bar, PBM_SETRANGE32, low, high);
  bar_minimum_ = minimum;
  bar_maximum_ = maximum;
}

// A maximum below the minimum is taken as it comes: the import starts the bar
// with a total of -1 for a file without records.
void FrmProgress::SetBarMinimum(float minimum) { SetRange(minimum, bar_maximum_); }

void FrmProgress::SetBarMaximum(float maximum) { SetRange(bar_minimum_, maximum); }

// A value between the range's two ends, whichever is the larger.
void FrmProgress::SetBarValue(float value) {
  if (!(value >= std::min(bar_minimum_, bar_maximum_) && value <= std::max(bar_minimum_, bar_maximum_)))
    RefuseBarSetting("value outside the bar's range");
  const int position = BarUnits(value);
  const HWND bar = Control(IDC_PROGRESSBAR1);
  PaintingHeld held(bar);
  SendMessageW(bar, PBM_SETPOS, position, 0);
}

void FrmProgress::SetCaption(int id, const std::string& text) {
  const std::wstring wide = WideFromUtf8(text);
  const HWND label = Control(id);
  PaintingHeld held(label);
  if (!SetWindowTextW(label, wide.c_str())) FailWithLastError("a label refuses its caption");
}

void FrmProgress::SetTxtBoxCaption(const std::string& text) { SetCaption(IDC_LBLTXTBOX, text); }

void FrmProgress::SetProCaption(const std::string& text) { SetCaption(IDC_LBLPRO, text); }

// Paints at once, without handling any pending message.
void FrmProgress::Repaint() {
  RedrawWindow(Live(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

// Shows the window and paints what it holds, without waiting for anything.
void FrmProgress::Show() {
  const HWND window = Live();
  ShowWindow(window, SW_SHOWNORMAL);
  RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void FrmProgress::Hide() { ShowWindow(Live(), SW_HIDE); }

void FrmProgress::RunUntilClosed() {
  MSG message;
  while (window_ && IsWindowVisible(window_) && GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}
