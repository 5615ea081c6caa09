// demo.exe: the two steps of tools/demo that need Windows, each one real run
// of a program against the stand-in CAD application, told as a person
// watching would tell it. Run it through tools/demo.
//
//   demo.exe export <drawing.json> <folder>
//       opens the drawing as <folder>\Zeichnungen\<its file name>, runs
//       zelvik, checks the title-block file against the drawing and keeps
//       the stand-in's state in <folder>\state-after-export.json
//   demo.exe import <folder> <id> <old text> <new text>
//       opens that state again, runs pranmor on the title-block file beside
//       the drawing (as LibreOffice Calc saved it) and checks that exactly
//       that one text changed and that pranmor wrote into that item alone;
//       the texts of several lines, which Calc saved with LF, stay as they were
//
// Exit code 0 when everything happened as expected, 1 otherwise.
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "cadsim/drawing.h"
#include "cadsim/stand_in_win.h"
#include "common/automation/cad_model.h"
#include "common/base/error_state.h"
#include "common/base/utf16_win.h"
#include "common/files/file_system.h"
#include "common/run/connection.h"
#include "common/titleblock/titleblock_file.h"
#include "tests/e2e/harness_win.h"
#include "tests/support/title_block_records.h"

namespace titleblock {

namespace {

constexpr char kStateAfterExport[] = "\\state-after-export.json";
constexpr char kStateAfterImport[] = "\\state-after-import.json";

void Say(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

std::string Plural(std::size_t count, const std::string& one, const std::string& many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string Shown(const std::string& text) {
  std::string shown = "\"";
  for (const char c : text) {
    if (c == '\r')
      shown += "\\r";
    else if (c == '\n')
      shown += "\\n";
    else
      shown += c;
  }
  return shown + "\"";
}

std::string WithLineFeeds(std::string text) {
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.erase(at, 1);
  return text;
}

std::string FileName(const std::string& path) { return path.substr(path.find_last_of('\\') + 1); }

std::vector<TitleBlockRecord> RecordsInFile(const std::string& path) {
  TitleBlockReader reader{LocalFileSystem()};
  reader.Open(path);
  std::string header[4];
  reader.ReadTextFields(header[0], header[1], header[2], header[3]);
  std::vector<TitleBlockRecord> records;
  while (!reader.AtEnd()) reader.ReadRecord(records.emplace_back());
  reader.Close();
  return records;
}

class Checks {
 public:
  void Expect(bool holds, const std::string& what) {
    Say(std::string(holds ? "  ✓ " : "  ✗ ") + what);
    failed_ = failed_ || !holds;
  }
  // Trouble with the run itself (a program that hangs, a stand-in that does
  // not quit), as the harness reports it.
  void ExpectNoHarnessFailure() {
    if (harness_failed_) Expect(false, "the run itself went wrong (see above)");
  }
  int ExitCode() const { return failed_ ? 1 : 0; }

  Checks() : reported_before_(e2e::HarnessReporting().problem) {
    e2e::HarnessReporting().problem = [this](const std::string& problem) {
      reported_before_(problem);
      harness_failed_ = true;
    };
  }
  ~Checks() { e2e::HarnessReporting().problem = reported_before_; }
  Checks(const Checks&) = delete;
  Checks& operator=(const Checks&) = delete;

 private:
  bool failed_ = false;
  bool harness_failed_ = false;
  std::function<void(const std::string&)> reported_before_;
};

void TellRun(Checks& checks, const e2e::Outcome& outcome, double seconds) {
  char took[32];
  std::snprintf(took, sizeof took, "%.1f s", seconds);
  Say(std::string("  ran for ") + took + " (with the stand-in's start and end), exit code " +
      (outcome.exit_code ? std::to_string(*outcome.exit_code) : "none"));
  for (const e2e::MessageBoxSeen& box : outcome.message_boxes)
    Say("  message box \"" + box.title + "\": " + box.text + "  → OK pressed");
  checks.ExpectNoHarnessFailure();
  checks.Expect(outcome.ended && outcome.exit_code == 0U, "ended by itself");
  checks.Expect(outcome.message_boxes.empty(), "no message box");
  if (!outcome.progress_states.empty()) {
    const e2e::ProgressState& last = outcome.progress_states.back();
    Say("  progress window \"" + last.caption + "\" seen in " + std::to_string(outcome.progress_states.size()) +
        " states, the last: " + last.id_label() + last.percent_label());
  }
}

int Export(const std::string& drawing_json, const std::string& folder) {
  Checks checks;
  cadsim::Drawing drawing = cadsim::DrawingFromJson(cadsim::ReadTextFile(drawing_json));
  const std::string drawings = folder + "\\Zeichnungen";
  CreateDirectoryW(WideFromUtf8(drawings).c_str(), nullptr);
  drawing.full_name = drawings + "\\" + FileName(drawing.full_name);
  const std::vector<TitleBlockRecord> expected = TitleBlockRecordsOf(drawing);
  std::size_t boxes = 0, singles = 0, triples = 0;
  for (const cadsim::Sheet& sheet : drawing.sheets) {
    boxes += sheet.text_boxes.size();
    singles += sheet.single_texts.size();
    triples += sheet.triple_texts.size();
  }
  Say("The stand-in CAD application opens " + drawing.full_name);
  Say("  " + Plural(drawing.sheets.size(), "sheet", "sheets") + ": " + Plural(boxes, "text box", "text boxes") + ", " +
      Plural(singles, "single text", "single texts") + ", " + Plural(triples, "triple text", "triple texts"));
  Say("");
  Say("zelvik exports the title block");

  const auto start = std::chrono::steady_clock::now();
  const e2e::Outcome outcome = e2e::RunProgram(e2e::kZelvik, {.drawing = drawing, .screenshot = "zelvik-progress"});
  TellRun(checks, outcome, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  const bool screenshot = GetFileAttributesW((e2e::OutputFolder() / "screenshots" / "zelvik-progress.bmp").c_str()) !=
                          INVALID_FILE_ATTRIBUTES;
  checks.Expect(screenshot, "screenshot of the progress window taken in mid-run");

  const std::string path = TitleBlockPath(drawing.full_name);
  checks.Expect(outcome.title_block.has_value(), "title-block file written: " + path);
  if (outcome.title_block) {
    std::vector<TitleBlockRecord> written;
    try {
      written = RecordsInFile(path);
    } catch (const Failure& failure) {
      Say("  the file cannot be read back: " + DescriptionWithPlace(failure));
    }
    checks.Expect(written == expected, "it holds the header and " + Plural(expected.size(), "record", "records") +
                                           ", one per item with its text, sheet by sheet");
  }
  checks.Expect(outcome.final_drawing == outcome.drawing, "the drawing is as it was: zelvik only reads it");
  if (outcome.final_drawing)
    cadsim::WriteTextFile(folder + kStateAfterExport, cadsim::DrawingToJson(*outcome.final_drawing));
  return checks.ExitCode();
}

struct Change {
  std::string where;  // "Blatt1 / Zeichnungsnummer (text box)"
  std::string id;
  std::string before, after;
};

std::vector<Change> TextChanges(const cadsim::Drawing& before, const cadsim::Drawing& after) {
  std::vector<Change> changes;
  for (std::size_t s = 0; s < before.sheets.size() && s < after.sheets.size(); ++s) {
    const cadsim::Sheet &old_sheet = before.sheets[s], &new_sheet = after.sheets[s];
    const auto note = [&](const std::string& id, const std::string& kind, const std::string& old_text,
                          const std::string& new_text) {
      if (old_text == new_text) return;
      std::string where = old_sheet.name;
      where.append(" / ").append(id).append(" (").append(kind).append(")");
      changes.push_back({std::move(where), id, old_text, new_text});
    };
    for (std::size_t i = 0; i < old_sheet.text_boxes.size() && i < new_sheet.text_boxes.size(); ++i)
      note(old_sheet.text_boxes[i].id, "text box", old_sheet.text_boxes[i].text, new_sheet.text_boxes[i].text);
    for (std::size_t i = 0; i < old_sheet.single_texts.size() && i < new_sheet.single_texts.size(); ++i)
      note(old_sheet.single_texts[i].id, "single text", old_sheet.single_texts[i].text, new_sheet.single_texts[i].text);
    for (std::size_t i = 0; i < old_sheet.triple_texts.size() && i < new_sheet.triple_texts.size(); ++i)
      for (int part = 0; part < 3; ++part)
        note(old_sheet.triple_texts[i].id, "triple text, part " + std::to_string(part + 1),
             old_sheet.triple_texts[i].texts[part], new_sheet.triple_texts[i].texts[part]);
  }
  return changes;
}

// The same sheets with the same items, apart from the texts.
bool SameItems(const cadsim::Drawing& before, const cadsim::Drawing& after) {
  if (before.sheets.size() != after.sheets.size()) return false;
  for (std::size_t s = 0; s < before.sheets.size(); ++s) {
    const cadsim::Sheet &a = before.sheets[s], &b = after.sheets[s];
    if (a.name != b.name || a.text_boxes.size() != b.text_boxes.size() ||
        a.single_texts.size() != b.single_texts.size() || a.triple_texts.size() != b.triple_texts.size())
      return false;
    for (std::size_t i = 0; i < a.text_boxes.size(); ++i)
      if (a.text_boxes[i].id != b.text_boxes[i].id) return false;
  }
  return true;
}

int Import(const std::string& folder, const std::string& id, const std::string& old_text, const std::string& new_text) {
  Checks checks;
  const cadsim::Drawing drawing = cadsim::DrawingFromJson(cadsim::ReadTextFile(folder + kStateAfterExport));
  Say("The stand-in CAD application opens " + drawing.full_name + " again");
  Say("");
  Say("pranmor imports the title block");
  const auto start = std::chrono::steady_clock::now();
  const e2e::Outcome outcome = e2e::RunProgram(e2e::kPranmor, {.drawing = drawing, .screenshot = "pranmor-progress"});
  TellRun(checks, outcome, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  checks.Expect(outcome.title_block.has_value(), "the title-block file is still in place: pranmor only reads it");
  if (!outcome.final_drawing) {
    checks.Expect(false, "the stand-in's final state is there");
    return checks.ExitCode();
  }
  const cadsim::Drawing& after = *outcome.final_drawing;
  cadsim::WriteTextFile(folder + kStateAfterImport, cadsim::DrawingToJson(after));

  Say("");
  Say("What changed in the drawing (the stand-in's state before and after pranmor):");
  std::vector<Change> changes = TextChanges(drawing, after);
  for (const Change& change : changes)
    Say("  " + change.where + ":  " + Shown(change.before) + " → " + Shown(change.after));
  if (changes.empty()) Say("  nothing");
  const std::size_t items = TitleBlockRecordsOf(drawing).size();
  checks.Expect(SameItems(drawing, after), "the same sheets and items as before");
  checks.Expect(
      changes.size() == 1 && changes[0].id == id && changes[0].before == old_text && changes[0].after == new_text,
      "exactly the edited text changed; the other " + std::to_string(items - 1) + " items' texts as they were");
  const std::size_t writes = std::ranges::count_if(
      outcome.calls, [](const std::string& call) { return call.find(" put ") != std::string::npos; });
  const std::size_t writes_elsewhere = std::ranges::count_if(outcome.calls, [&](const std::string& call) {
    return call.find(" put ") != std::string::npos && call.find("/" + id + " put ") == std::string::npos;
  });
  checks.Expect(writes > 0 && writes_elsewhere == 0,
                "pranmor wrote into the edited item alone (" + Plural(writes, "write", "writes") +
                    ": its text and its kept values), not into the items the file left as they were");

  // Calc saves a line break inside a cell as LF alone: a text of several
  // lines comes back in another form, which is no change of it.
  const std::vector<TitleBlockRecord> saved = RecordsInFile(Utf8FromWide(outcome.title_block_path.wstring()));
  for (const TitleBlockRecord& record : TitleBlockRecordsOf(drawing)) {
    if (record.value.find("\r\n") == std::string::npos) continue;
    const auto in_file = std::ranges::find_if(saved, [&](const TitleBlockRecord& other) {
      return other.id == record.id && other.sheet_name == record.sheet_name;
    });
    const bool saved_with_lf = in_file != saved.end() && in_file->value == WithLineFeeds(record.value);
    const bool unchanged =
        std::ranges::none_of(TextChanges(drawing, after), [&](const Change& change) { return change.id == record.id; });
    checks.Expect(saved_with_lf && unchanged, record.sheet_name + " / " + record.id +
                                                  ": Calc saved its line breaks as LF, and the text stays as it "
                                                  "was, with CR LF");
  }

  std::size_t boxes = 0, kept = 0;
  for (std::size_t s = 0; s < drawing.sheets.size() && s < after.sheets.size(); ++s)
    for (std::size_t i = 0; i < drawing.sheets[s].text_boxes.size() && i < after.sheets[s].text_boxes.size(); ++i) {
      const cadsim::TextBox &a = drawing.sheets[s].text_boxes[i], &b = after.sheets[s].text_boxes[i];
      ++boxes;
      if (a.format == b.format && a.own == b.own && a.has_format == b.has_format) ++kept;
    }
  checks.Expect(kept == boxes, std::to_string(kept) + " of " + Plural(boxes, "text box", "text boxes") +
                                   " keep their fourteen values (format 1, 8, 19, 2, 12, 16, 15, 5, 17; "
                                   "box 20, 13, 14, 23, 30)");
  return checks.ExitCode();
}

int Usage() {
  std::fputs(
      "usage: demo.exe export <drawing.json> <folder>\n"
      "       demo.exe import <folder> <id> <old text> <new text>\n",
      stderr);
  return 2;
}

}  // namespace

}  // namespace titleblock

int wmain(int count, wchar_t** arguments) {
  using namespace titleblock;
  _setmode(_fileno(stdout), _O_BINARY);
  SetConsoleOutputCP(CP_UTF8);
  std::vector<std::string> args;
  for (int index = 1; index < count; ++index) args.push_back(Utf8FromWide(arguments[index]));
  try {
    if (args.size() == 3 && args[0] == "export") return Export(args[1], args[2]);
    if (args.size() == 5 && args[0] == "import") return Import(args[1], args[2], args[3], args[4]);
    return Usage();
  } catch (const Failure& failure) {
    std::fprintf(stderr, "demo: %s\n", DescriptionWithPlace(failure).c_str());
  } catch (const std::exception& problem) {
    std::fprintf(stderr, "demo: %s\n", problem.what());
  }
  return 1;
}
