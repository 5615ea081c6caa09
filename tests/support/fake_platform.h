// Test doubles of the platform: message boxes and the progress window are
// recorded, files live in memory, and the CAD application is whatever object
// the test hands in.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/base/error_state.h"
#include "common/run/platform.h"

namespace titleblock {

// Files in memory. A test can make the next operations on a path fail.
class MemoryFileSystem : public FileSystem {
 public:
  std::map<std::string, std::string> files;
  std::map<std::string, std::string> temporaries;  // replacements not yet committed
  bool fail_create = false;
  std::string fail_create_of;  // the one target whose replacement cannot be created
  bool fail_commit = false;
  std::string fail_commit_of;  // the one target that cannot be replaced
  // Called before each ReadAll, as another program's save between two readings.
  std::function<void(MemoryFileSystem&)> before_read;
  bool fail_read = false;
  std::optional<int> fail_write_number;  // the n-th Write (from 0) fails
  int writes = 0;

  std::unique_ptr<OutputFile> CreateReplacement(const std::string& target) override;
  std::string ReadAll(const std::string& path) override;
};

// Every call on the progress window, in order, as "SetBarMinimum 1" and so on;
// `refuse` names calls that fail.
class RecordingProgressWindow : public ProgressWindow {
 public:
  std::vector<std::string>& log;
  std::function<bool(const std::string& call)> refuse;
  bool shown = false;
  std::string txt_box_caption;
  std::string pro_caption;
  float bar_minimum = 0, bar_maximum = 100, bar_value = 0;

  explicit RecordingProgressWindow(std::vector<std::string>& shared_log) : log(shared_log) {}
  void SetBarMinimum(float minimum) override;
  void SetBarMaximum(float maximum) override;
  void SetBarValue(float value) override;
  void SetTxtBoxCaption(const std::string& text) override;
  void SetProCaption(const std::string& text) override;
  void Repaint() override;
  void Show() override;
  void Hide() override;
  bool ClosedByUser() const override { return closed_by_user && closed_by_user(); }

  std::function<bool()> closed_by_user;

 private:
  void Record(const std::string& call);
};

class FakePlatform : public Platform {
 public:
  Object application;                     // what the attach gives
  std::optional<Failure> attach_failure;  // or the failure it throws
  std::vector<std::string> messages;
  std::vector<std::string> window_log;  // "create", every window call, "remove"
  std::unique_ptr<RecordingProgressWindow> window;
  std::function<bool(const std::string& call)> refuse_window_call;
  // Whether the user has closed the window by now, asked as the run asks it.
  std::function<bool()> window_closed_by_user;
  MemoryFileSystem file_system;
  std::vector<std::string> attached_prog_ids;

  Object AttachRunning(std::string_view prog_id) override;
  void ShowMessage(const std::string& text) override;
  ProgressWindow& OpenProgressWindow() override;
  void RemoveProgressWindow() override;
  FileSystem& Files() override { return file_system; }
};

}  // namespace titleblock
