// A small program that behaves the way the driver expects a program to
// behave, or deliberately not, so that the driver's own checks are tested:
//   probe box <MessageBox flags>   one message box; ends with its answer
//   probe window                   a window like the progress window, until closed
//   probe hang                     never ends
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <cwchar>
#include <string_view>

namespace {

LRESULT CALLBACK ProbeWindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_DESTROY) PostQuitMessage(7);
  return DefWindowProcW(window, message, wparam, lparam);
}

int ShowWindowUntilClosed(HINSTANCE instance) {
  INITCOMMONCONTROLSEX controls{.dwSize = sizeof(controls), .dwICC = ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = ProbeWindowProcedure;
  window_class.hInstance = instance;
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = L"E2eProbe";
  RegisterClassW(&window_class);
  RECT frame{0, 0, 376, 117};
  AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
  HWND window =
      CreateWindowExW(0, L"E2eProbe", L"Sonde", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                      frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
  CreateWindowExW(0, L"STATIC", L"In Progress", WS_CHILD | WS_VISIBLE, 16, 40, 89, 25, window, nullptr, instance,
                  nullptr);
  CreateWindowExW(0, L"STATIC", L"Ä1", WS_CHILD | WS_VISIBLE, 128, 40, 177, 25, window, nullptr, instance, nullptr);
  HWND bar = CreateWindowExW(0, PROGRESS_CLASSW, nullptr, WS_CHILD | WS_VISIBLE, 16, 72, 289, 33, window, nullptr,
                             instance, nullptr);
  CreateWindowExW(0, L"STATIC", L" 40 %", WS_CHILD | WS_VISIBLE, 312, 72, 49, 33, window, nullptr, instance, nullptr);
  SendMessageW(bar, PBM_SETRANGE32, 1, 10);
  SendMessageW(bar, PBM_SETPOS, 4, 0);
  ShowWindow(window, SW_SHOWNORMAL);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return static_cast<int>(message.wParam);
}

}  // namespace

// The command line under the name the system's declaration gives it.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*unused*/, PWSTR lpCmdLine, int /*unused*/) {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(lpCmdLine, &count);
  const std::wstring_view mode = count > 0 ? arguments[0] : L"";
  if (mode == L"box" && count > 1)
    return MessageBoxW(nullptr, L"Prüfung läuft", L"probe", static_cast<UINT>(std::wcstoul(arguments[1], nullptr, 0)));
  if (mode == L"window") return ShowWindowUntilClosed(instance);
  if (mode == L"hang") Sleep(INFINITE);
  return 2;
}
