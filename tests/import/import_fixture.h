// A drawing, a title-block file beside it and the platform pranmor runs on.
#pragma once

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cadsim/drawing.h"
#include "common/automation/cad_model.h"
#include "import/start.h"
#include "tests/support/fake_platform.h"
#include "tests/support/title_block_records.h"

namespace titleblock {

namespace import_test {

inline const std::string kFullName = "D:\\Pläne\\Rahmen.dft";
inline const std::string kPath = "D:\\Pläne\\Rahmen.xls";

// Blatt 1 with a text box T1, a single-text item S1 and a triple-text item
// Q1; Blatt 2 with a single-text item S2.
inline cadsim::Drawing TwoSheets() {
  cadsim::Drawing drawing{.full_name = kFullName};
  drawing.sheets.push_back(cadsim::Sheet{.name = "Blatt 1",
                                         .text_boxes = {cadsim::TextBox{.id = "T1", .text = "alt"}},
                                         .single_texts = {cadsim::SingleText{.id = "S1", .text = "alt"}},
                                         .triple_texts = {cadsim::TripleText{.id = "Q1", .texts = {"x", "y", "z"}}}});
  drawing.sheets.push_back(
      cadsim::Sheet{.name = "Blatt 2", .single_texts = {cadsim::SingleText{.id = "S2", .text = "alt"}}});
  return drawing;
}

// The memory files, but the applying pass (the second reading) can be made
// to fail or to find other content.
class TwoReadings : public FileSystem {
 public:
  explicit TwoReadings(MemoryFileSystem& files) : files_(files) {}
  int readings = 0;
  bool fail_second = false;
  std::optional<std::string> second_content;

  std::unique_ptr<OutputFile> CreateReplacement(const std::string& target) override {
    return files_.CreateReplacement(target);
  }
  std::string ReadAll(const std::string& path) override {
    std::string bytes = files_.ReadAll(path);
    if (++readings != 2) return bytes;
    if (fail_second) Fail(errors::kFileNotFound, "file gone");
    return second_content.value_or(bytes);
  }

 private:
  MemoryFileSystem& files_;
};

// Messages also go into the window log, so that a test sees them in order
// with the window's calls.
class ImportPlatform : public FakePlatform {
 public:
  TwoReadings readings{file_system};
  void ShowMessage(const std::string& text) override {
    window_log.push_back("message " + text);
    FakePlatform::ShowMessage(text);
  }
  FileSystem& Files() override { return readings; }
};

// One run of pranmor on a drawing, with `file` (if any) as its title-block file.
struct Import {
  cadsim::Application application;
  ImportPlatform platform;

  explicit Import(cadsim::Drawing drawing, std::optional<std::string> file = std::nullopt)
      : application(std::move(drawing)) {
    platform.application = application.Root();
    if (file) platform.file_system.files[kPath] = *file;
  }
  ExitCode Run() { return pranmor::Main(platform); }

  cadsim::Sheet& Sheet(std::size_t index) { return application.drawing().sheets.at(index); }
  // The members the run wrote, in order, each after its object: "singletext:Blatt 1/S1 7".
  std::vector<std::string> WrittenMembers() const {
    std::vector<std::string> written;
    for (const cadsim::Call& call : application.calls())
      if (call.call.starts_with("put ")) written.push_back(call.object + " " + call.call.substr(4));
    return written;
  }
  bool WindowLeftOpen() const { return platform.window && platform.window->shown; }
  // Hidden, then removed, with nothing but messages after.
  bool WindowClosedNormally() const {
    const auto& log = platform.window_log;
    const auto after = std::find_if(log.rbegin(), log.rend(), [](const std::string& entry) {
                         return !entry.starts_with("message ");
                       }).base();
    const auto closed = after - log.begin();
    return !platform.window && closed >= 2 && log[closed - 2] == "Hide" && log[closed - 1] == "remove";
  }
};

}  // namespace import_test

}  // namespace titleblock
