#include "tests/support/fake_platform.h"

#include <sstream>

namespace titleblock {

namespace {

class MemoryOutputFile : public OutputFile {
 public:
  MemoryOutputFile(MemoryFileSystem& files, std::string target) : files_(files), target_(std::move(target)) {
    files_.temporaries[target_];
  }
  ~MemoryOutputFile() override { files_.temporaries.erase(target_); }

  void Write(std::string_view bytes) override {
    if (files_.fail_write_number && *files_.fail_write_number == files_.writes++)
      Fail(errors::kFileWriteFailed, "disk full");
    files_.temporaries[target_].append(bytes);
  }
  void Rewrite(std::string_view bytes) override { files_.temporaries[target_] = std::string{bytes}; }
  void Commit() override {
    if (files_.fail_commit || target_ == files_.fail_commit_of) Fail(errors::kFileWriteFailed, "cannot replace");
    files_.files[target_] = files_.temporaries[target_];
  }

 private:
  MemoryFileSystem& files_;
  std::string target_;
};

std::string Number(float value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

}  // namespace

std::unique_ptr<OutputFile> MemoryFileSystem::CreateReplacement(const std::string& target) {
  if (fail_create || target == fail_create_of) Fail(errors::kPathNotFound, "folder not writable");
  return std::make_unique<MemoryOutputFile>(*this, target);
}

std::string MemoryFileSystem::ReadAll(const std::string& path) {
  if (before_read) before_read(*this);
  auto found = files.find(path);
  if (fail_read) Fail(errors::kFileReadFailed, "cannot read");
  if (found == files.end()) Fail(errors::kFileNotFound, "file not found");
  return found->second;
}

void RecordingProgressWindow::Record(const std::string& call) {
  log.push_back(call);
  if (refuse && refuse(call)) Fail(errors::kInvalidCall, "refused: " + call);
}

void RecordingProgressWindow::SetBarMinimum(float minimum) {
  Record("SetBarMinimum " + Number(minimum));
  bar_minimum = minimum;
}
void RecordingProgressWindow::SetBarMaximum(float maximum) {
  Record("SetBarMaximum " + Number(maximum));
  bar_maximum = maximum;
}
void RecordingProgressWindow::SetBarValue(float value) {
  Record("SetBarValue " + Number(value));
  bar_value = value;
}
void RecordingProgressWindow::SetTxtBoxCaption(const std::string& text) {
  Record("SetTxtBoxCaption " + text);
  txt_box_caption = text;
}
void RecordingProgressWindow::SetProCaption(const std::string& text) {
  Record("SetProCaption " + text);
  pro_caption = text;
}
void RecordingProgressWindow::Repaint() { Record("Repaint"); }
void RecordingProgressWindow::Show() {
  Record("Show");
  shown = true;
}
void RecordingProgressWindow::Hide() {
  Record("Hide");
  shown = false;
}

Object FakePlatform::AttachRunning(std::string_view prog_id) {
  attached_prog_ids.emplace_back(prog_id);
  if (attach_failure) throw *attach_failure;
  return application;
}

void FakePlatform::ShowMessage(const std::string& text) { messages.push_back(text); }

ProgressWindow& FakePlatform::OpenProgressWindow() {
  if (!window) {
    window_log.emplace_back("create");
    window = std::make_unique<RecordingProgressWindow>(window_log);
    window->refuse = refuse_window_call;
    window->closed_by_user = window_closed_by_user;
  }
  return *window;
}

void FakePlatform::RemoveProgressWindow() {
  if (!window) return;
  window_log.emplace_back("remove");
  window.reset();
}

}  // namespace titleblock
