// The automation objects across processes, as the programs make their calls:
// the stand-in running as a process of its own, a drawing loaded into it per
// test, its call log and its state read back. Shared by the COM client's
// tests (com_dispatch, com_message_filter, call_thread).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cadsim/drawing.h"
#include "cadsim/stand_in_process_win.h"
#include "cadsim/stand_in_win.h"
#include "common/automation/cad_model.h"
#include "common/automation/call_thread_win.h"
#include "common/automation/com_dispatch_win.h"
#include "common/base/utf16_win.h"

namespace titleblock {

namespace {

using Texts = std::vector<std::string>;
using cadsim::Drawing;
using cadsim::Fault;
using cadsim::Sheet;
using cadsim::TextBox;

Drawing Fixture() {
  Drawing drawing{.full_name = "C:\\Pläne\\Welle ä.dft"};
  drawing.sheets.push_back(
      Sheet{.name = "Blatt 1",
            .text_boxes = {TextBox{.id = "T1", .text = "Maßstab"}, TextBox{.id = "T2"}, TextBox{.id = "T3"}},
            .single_texts = {cadsim::SingleText{.id = "S1", .text = "Einzel"}}});
  drawing.sheets.push_back(Sheet{.name = "Blatt 2"});
  return drawing;
}

Value Text(const char* text) { return Value{std::string{text}}; }

// The stand-in as a process of its own for the length of a suite, reached
// through a CallThread as the programs reach the CAD application.
class StandInBackend : public testing::Test {
 protected:
  // The calls go through a CallThread, as the programs make them.
  static void SetUpTestSuite() {
    calls_ = std::make_unique<CallThread>();
    stand_in_ = std::make_unique<cadsim::StandInProcess>(cadsim::DrawingToJson(Fixture()));
  }
  static void TearDownTestSuite() {
    stand_in_.reset();
    calls_.reset();
  }

  void SetUp() override { Load(Fixture()); }

  // The application object as the attach gives it, untyped.
  static Object Application() { return AttachRunningObject(kCadProgId); }

  void Load(const Drawing& drawing) {
    const std::wstring path = cadsim::TemporaryPath();
    cadsim::WriteTextFile(Utf8FromWide(path), cadsim::DrawingToJson(drawing));
    Value argument{Utf8FromWide(path)};
    Application()->Call(cadsim::controls::kLoadDrawing, argument, PassBy::Value);
    DeleteFileW(path.c_str());
  }

  Texts CallLog() {
    std::istringstream log{Application()->Call(cadsim::controls::kCallLog).ToText()};
    Texts lines;
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    return lines;
  }

  Drawing State() { return cadsim::DrawingFromJson(Application()->Call(cadsim::controls::kSaveState).ToText()); }

  Object Sheets() {
    const Object document = Application()->Get(members::kActiveDocument).ToObject();
    return document->Get(members::kSheets).ToObject();
  }

  Object Sheet(const char* name) {
    Value argument = Text(name);
    return Sheets()->Get(members::kDefaultMember, argument, PassBy::Value).ToObject();
  }

  Object TextBoxes() { return Sheet("Blatt 1")->Get(members::kTextBoxes).ToObject(); }

  Object TextBoxItem(const char* id) {
    Value argument = Text(id);
    return TextBoxes()->Call(names::kItem, argument, PassBy::Reference).ToObject();
  }

  inline static std::unique_ptr<CallThread> calls_;
  inline static std::unique_ptr<cadsim::StandInProcess> stand_in_;
};

}  // namespace

}  // namespace titleblock
