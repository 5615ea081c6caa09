#include "tests/e2e/windows_seen_win.h"

#include <commctrl.h>

#include <algorithm>
#include <fstream>

#include "common/base/utf16_win.h"

namespace titleblock {

namespace e2e {

namespace {

constexpr UINT kAnswerWithinMs = 500;
constexpr int kMessageBoxTextId = 0xFFFF;

// The text the window system keeps for a window: no message reaches its
// thread, so a busy program cannot hold the reader up.
std::string StoredText(HWND window) {
  wchar_t text[1024];
  const int length = InternalGetWindowText(window, text, static_cast<int>(std::size(text)));
  return Utf8FromWide(std::wstring_view{text, static_cast<std::size_t>(std::max(length, 0))});
}

std::string ClassName(HWND window) {
  wchar_t name[256];
  const int length = GetClassNameW(window, name, static_cast<int>(std::size(name)));
  return Utf8FromWide(std::wstring_view{name, static_cast<std::size_t>(std::max(length, 0))});
}

bool ClassIs(HWND window, const char* name) { return lstrcmpiA(ClassName(window).c_str(), name) == 0; }

std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> children;
  EnumChildWindows(
      parent,
      [](HWND child, LPARAM found) {
        reinterpret_cast<std::vector<HWND>*>(found)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&children));
  return children;
}

std::optional<LRESULT> Ask(HWND window, UINT message, WPARAM wparam = 0, LPARAM lparam = 0) {
  DWORD_PTR answer = 0;
  if (SendMessageTimeoutW(window, message, wparam, lparam, SMTO_ABORTIFHUNG, kAnswerWithinMs, &answer) == 0)
    return std::nullopt;
  return static_cast<LRESULT>(answer);
}

// An icon control that does not say whether it holds an icon counts as one.
bool ShowsIcon(HWND control) {
  if ((IsWindowVisible(control) == 0) || !ClassIs(control, "Static")) return false;
  if ((GetWindowLongW(control, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) return false;
  return Ask(control, STM_GETICON).value_or(1) != 0;
}

std::string WithoutAccelerator(std::string caption) {
  std::erase(caption, '&');
  return caption;
}

RECT BoundsInParent(HWND control) {
  RECT bounds{};
  GetWindowRect(control, &bounds);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&bounds), 2);
  return bounds;
}

void PutLittleEndian(std::string& bytes, std::uint32_t value, int size) {
  for (int index = 0; index < size; ++index) bytes.push_back(static_cast<char>((value >> (8 * index)) & 0xFF));
}

}  // namespace

MessageBoxSeen OkBox(std::string title, std::string text) {
  return MessageBoxSeen{.title = std::move(title),
                        .text = std::move(text),
                        .buttons = {"OK"},
                        .icon = false,
                        .topmost = true,
                        .foreground = true};
}

void PrintTo(const MessageBoxSeen& box, std::ostream* out) {
  *out << "message box \"" << box.title << "\": \"" << box.text << "\", buttons [";
  for (const std::string& button : box.buttons) *out << " \"" << button << "\"";
  *out << " ]" << (box.icon ? ", with an icon" : ", no icon") << (box.topmost ? ", topmost" : ", not topmost")
       << (box.foreground ? ", in the foreground" : ", not in the foreground");
}

void PrintTo(const ProgressState& state, std::ostream* out) {
  *out << "window \"" << state.caption << "\" " << state.client.cx << "x" << state.client.cy << ", bar "
       << state.bar_minimum << ".." << state.bar_maximum << " at " << state.bar_position << ", labels [";
  for (const std::string& label : state.labels) *out << " \"" << label << "\"";
  *out << " ], " << state.controls.size() << " controls";
}

std::vector<HWND> VisibleWindowsOf(DWORD process_id) {
  struct Search {
    DWORD process_id;
    std::vector<HWND> found;
  } search{process_id, {}};
  EnumWindows(
      [](HWND window, LPARAM context) {
        auto& search = *reinterpret_cast<Search*>(context);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == search.process_id && (IsWindowVisible(window) != 0)) search.found.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool IsMessageBox(HWND window) { return ClassName(window) == "#32770"; }

MessageBoxSeen ReadMessageBox(HWND box) {
  MessageBoxSeen seen{.title = StoredText(box)};
  seen.topmost = (GetWindowLongW(box, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  seen.foreground = GetForegroundWindow() == box;
  std::optional<std::string> text_by_id, first_static_text;
  for (HWND child : Children(box)) {
    if (IsWindowVisible(child) == 0) continue;
    if (ClassIs(child, "Button")) {
      seen.buttons.push_back(WithoutAccelerator(StoredText(child)));
    } else if (ShowsIcon(child)) {
      seen.icon = true;
    } else if (GetDlgCtrlID(child) == kMessageBoxTextId) {
      text_by_id = StoredText(child);
    } else if (!first_static_text && ClassIs(child, "Static")) {
      first_static_text = StoredText(child);
    }
  }
  seen.text = text_by_id.value_or(first_static_text.value_or(""));
  return seen;
}

void PressOk(HWND box) {
  HWND first = nullptr;
  for (HWND child : Children(box)) {
    if ((IsWindowVisible(child) == 0) || !ClassIs(child, "Button")) continue;
    if (WithoutAccelerator(StoredText(child)) == "OK") {
      PostMessageW(child, BM_CLICK, 0, 0);
      return;
    }
    if (!first) first = child;
  }
  if (first) PostMessageW(first, BM_CLICK, 0, 0);
}

// The texts are read before and after the bar's settings and must agree: the
// bar answers only between two of the program's steps, so the state then
// belongs to one moment of the run.
std::optional<ProgressState> ReadProgressWindow(HWND window) {
  ProgressState state{.caption = StoredText(window)};
  RECT client{};
  GetClientRect(window, &client);
  state.client = SIZE{client.right - client.left, client.bottom - client.top};
  const std::vector<HWND> children = Children(window);
  for (HWND child : children) {
    state.controls.push_back(
        Control{.class_name = ClassName(child), .text = StoredText(child), .bounds = BoundsInParent(child)});
    if (state.controls.back().class_name != PROGRESS_CLASSA) continue;
    const auto minimum = Ask(child, PBM_GETRANGE, TRUE);
    const auto maximum = Ask(child, PBM_GETRANGE, FALSE);
    const auto position = Ask(child, PBM_GETPOS);
    if (!minimum || !maximum || !position) return std::nullopt;
    state.bar_minimum = static_cast<std::int32_t>(*minimum);
    state.bar_maximum = static_cast<std::int32_t>(*maximum);
    state.bar_position = static_cast<std::int32_t>(*position);
  }
  for (std::size_t index = 0; index < children.size(); ++index)
    if (StoredText(children[index]) != state.controls[index].text) return std::nullopt;
  // A window being removed is hidden first, then loses its children and its
  // caption: what was read of it then is no state of the run.
  if (IsWindowVisible(window) == 0) return std::nullopt;

  std::vector<Control> statics;
  for (const Control& control : state.controls)
    if (lstrcmpiA(control.class_name.c_str(), "Static") == 0) statics.push_back(control);
  std::stable_sort(statics.begin(), statics.end(),
                   [](const Control& a, const Control& b) { return a.bounds.left < b.bounds.left; });
  for (const Control& label : statics) state.labels.push_back(label.text);
  return state;
}

void AskToClose(HWND window) { PostMessageW(window, WM_CLOSE, 0, 0); }

bool SaveScreenshot(HWND window, const std::filesystem::path& bmp_path) {
  RECT bounds{};
  if (GetWindowRect(window, &bounds) == 0) return false;
  const int width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
  if (width <= 0 || height <= 0) return false;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  const bool copied = BitBlt(memory, 0, 0, width, height, screen, bounds.left, bounds.top, SRCCOPY | CAPTUREBLT) != 0;
  SelectObject(memory, previous);
  const int row = (width * 3 + 3) & ~3;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  std::string pixels(static_cast<std::size_t>(row) * height, '\0');
  const bool read = copied && GetDIBits(memory, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS) == height;
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  if (!read) return false;

  std::string file = "BM";
  PutLittleEndian(file, static_cast<std::uint32_t>(14 + 40 + pixels.size()), 4);
  PutLittleEndian(file, 0, 4);
  PutLittleEndian(file, 14 + 40, 4);
  file.append(reinterpret_cast<const char*>(&info.bmiHeader), 40);
  file += pixels;
  std::ofstream out(bmp_path, std::ios::binary);
  out << file;
  return static_cast<bool>(out);
}

}  // namespace e2e

}  // namespace titleblock
