// What the runs need of the machine: the running CAD application, message
// boxes, the progress window and files. Windows gives the real ones; tests fake them.
#pragma once

#include <string>
#include <string_view>

#include "common/automation/automation.h"
#include "common/files/file_system.h"

namespace titleblock {

// frmProgress as the run drives it. Every setter throws a Failure when the
// window refuses the setting.
class ProgressWindow {
 public:
  virtual ~ProgressWindow() = default;
  virtual void SetBarMinimum(float minimum) = 0;  // ProgressBar1
  virtual void SetBarMaximum(float maximum) = 0;
  virtual void SetBarValue(float value) = 0;
  virtual void SetTxtBoxCaption(const std::string& text) = 0;  // lblTxtBox
  virtual void SetProCaption(const std::string& text) = 0;     // lblPro
  virtual void Repaint() = 0;
  virtual void Show() = 0;  // without blocking
  virtual void Hide() = 0;
  // Whether the user closed the window (its close box, Alt+F4, the taskbar).
  virtual bool ClosedByUser() const { return false; }
};

class Platform {
 public:
  virtual ~Platform() = default;
  // The instance already running under `prog_id`; never starts one.
  virtual Object AttachRunning(std::string_view prog_id) = 0;
  // A message box: OK only, no icon, the program's name as its title. Returns when closed.
  virtual void ShowMessage(const std::string& text) = 0;
  // The program's one progress window, created hidden on first use. It stays
  // the platform's, so that it can outlive the run.
  virtual ProgressWindow& OpenProgressWindow() = 0;
  // Removes the progress window; nothing happens when there is none.
  virtual void RemoveProgressWindow() = 0;
  virtual FileSystem& Files() = 0;
};

}  // namespace titleblock
