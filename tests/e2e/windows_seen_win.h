// What a person would see of another process's windows, read from outside
// without waiting long on that process: message boxes and the progress window.
#pragma once

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace titleblock {

namespace e2e {

struct MessageBoxSeen {
  std::string title{};
  std::string text{};
  std::vector<std::string> buttons{};  // the visible buttons' captions, "&" removed
  bool icon = false;
  // Topmost (WS_EX_TOPMOST), and the foreground window when first seen: in
  // front of every other window, the CAD application's included.
  bool topmost = false;
  bool foreground = false;
  friend bool operator==(const MessageBoxSeen&, const MessageBoxSeen&) = default;
};

// The only kind of box the programs show: OK alone, no icon, in front.
MessageBoxSeen OkBox(std::string title, std::string text);

struct Control {
  std::string class_name{};
  std::string text{};
  RECT bounds{};  // in the parent's client coordinates
  friend bool operator==(const Control& a, const Control& b) {
    return a.class_name == b.class_name && a.text == b.text && (EqualRect(&a.bounds, &b.bounds) != 0);
  }
};

struct ProgressState {
  std::string caption{};
  SIZE client{};                    // pixels
  std::vector<Control> controls{};  // the child windows in creation order
  // Read from `controls`: the static labels from left to right ("In Progress",
  // the ID, the percentage) and the one progress bar's settings.
  std::vector<std::string> labels{};
  std::int32_t bar_minimum = 0;
  std::int32_t bar_maximum = 0;
  std::int32_t bar_position = 0;
  friend bool operator==(const ProgressState& a, const ProgressState& b) {
    return a.caption == b.caption && a.client.cx == b.client.cx && a.client.cy == b.client.cy &&
           a.controls == b.controls && a.bar_minimum == b.bar_minimum && a.bar_maximum == b.bar_maximum &&
           a.bar_position == b.bar_position;
  }
  std::string id_label() const { return labels.size() > 1 ? labels[1] : ""; }
  std::string percent_label() const { return labels.size() > 2 ? labels[2] : ""; }
};

void PrintTo(const MessageBoxSeen& box, std::ostream* out);
void PrintTo(const ProgressState& state, std::ostream* out);

// The visible top-level windows of a process, in z-order.
std::vector<HWND> VisibleWindowsOf(DWORD process_id);
bool IsMessageBox(HWND window);
MessageBoxSeen ReadMessageBox(HWND box);
// Presses the box's OK button (its first button when it has no OK) without
// waiting for the box's thread.
void PressOk(HWND box);
// Nothing when the window's thread did not answer the bar's settings in time
// or the window changed while it was read.
std::optional<ProgressState> ReadProgressWindow(HWND window);
// Asks the window to close, as a person closing it does.
void AskToClose(HWND window);
// The window as it is on screen, frame included, as a 24-bit BMP file.
bool SaveScreenshot(HWND window, const std::filesystem::path& bmp_path);

}  // namespace e2e

}  // namespace titleblock
