// The programs on real disks and with real spreadsheets: the title-block
// file keeps its identity when exported over, another program's moment with
// a file is waited out, a killed export's temporary file is removed by the
// next, a workbook saved under the file's name is named, a header of the
// user's own is passed over, and texts saved by Excel and Calc in either
// encoding come back as written.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/base/codepage.h"
#include "common/base/utf16_win.h"
#include "common/base/win_resources_win.h"
#include "common/files/temporary_name.h"
#include "common/run/exit_code.h"
#include "export/export_run.h"
#include "import/import_run.h"
#include "tests/e2e/case_checks_win.h"
#include "tests/e2e/harness_win.h"
#include "tests/e2e/linux_command_win.h"
#include "tests/support/texts.h"
#include "tests/support/title_block_records.h"

namespace titleblock {

namespace e2e {
namespace {

using namespace std::chrono_literals;

// No temporary file of ours, nor one of the system's, is left beside the drawing.
void ExpectNoFileLeftOver(const Outcome& outcome) {
  for (const std::string& name : outcome.files)
    EXPECT_TRUE(name == "Rahmen.xls" || name == "Rahmen.dft") << "left over: " << name;
}

// A thread that holds a file without sharing, as a virus scanner or the
// search indexer holds a file just written or about to be read: from the
// first moment it can open the file (at once, or once the writer has closed
// it), for `hold`. `held` tells afterwards whether it ever got the file.
class Holder {
 public:
  Holder(std::filesystem::path path, std::chrono::milliseconds hold, std::chrono::milliseconds look_for = 20s)
      : thread_([this, path = std::move(path), hold, look_for] {
          FileHandle file;
          for (const auto until = std::chrono::steady_clock::now() + look_for;
               !file && !stop_ && std::chrono::steady_clock::now() < until;)
            file.reset(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
          held_ = static_cast<bool>(file);
          opened_ = true;
          if (file) std::this_thread::sleep_for(hold);
        }) {}
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;
  ~Holder() { Join(); }

  void WaitUntilOpened() {
    while (!opened_) std::this_thread::yield();
  }
  // Ends the looking, lets go, and tells whether the file was held.
  bool Join() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return held_;
  }

 private:
  std::atomic<bool> stop_{false}, opened_{false};
  bool held_ = false;
  std::thread thread_;
};

std::string TextBoxLine(const std::string& sheet, const std::string& value, std::string more = {}) {
  return "\"T1\",2004510816,\"" + sheet + "\",\"" + value + "\"" + more + "\r\n";
}

// Windows carries the replaced file's ACL, owner, attributes and creation
// time over to its replacement (ReplaceFileW). Wine keeps neither ACLs nor
// a creation time that is set, and its ReplaceFileW carries nothing over:
// what shows under wine is the hidden attribute, which zelvik carries over
// itself, beside ReplaceFileW.
TEST(RealDisks, TheTitleBlockFileKeepsItsHiddenAttributeWhenExportedOver) {
  const Outcome outcome = RunProgram(kZelvik, {.drawing = DrawingFile("three_sheets.json"),
                                               .title_block = "old",
                                               .prepare = [](const std::filesystem::path& title_block) {
                                                 SetFileAttributesW(title_block.c_str(), FILE_ATTRIBUTE_HIDDEN);
                                               }});
  ExpectEndedQuietly(outcome);
  ASSERT_TRUE(outcome.title_block);
  EXPECT_TRUE(outcome.title_block->starts_with(kHeader));
  const DWORD attributes = GetFileAttributesW(outcome.title_block_path.c_str());
  EXPECT_EQ(attributes & FILE_ATTRIBUTE_HIDDEN, DWORD{FILE_ATTRIBUTE_HIDDEN});
  ExpectNoFileLeftOver(outcome);
}

// Held without sharing from before the program starts until a second later:
// the program meets it held as it opens it, for several hundred
// milliseconds, and waits.
TEST(RealDisks, ATitleBlockFileHeldForAMomentIsExportedOverAndImported) {
  const cadsim::Drawing drawing = DrawingFile("three_sheets.json");
  std::optional<Holder> holder;
  const auto hold = [&](const std::filesystem::path& title_block) {
    holder.emplace(title_block, 1000ms);
    holder->WaitUntilOpened();
  };
  const Outcome exported = RunProgram(kZelvik, {.drawing = drawing, .title_block = "old", .prepare = hold});
  EXPECT_TRUE(holder->Join());
  ExpectEndedQuietly(exported);
  ASSERT_TRUE(exported.title_block);
  EXPECT_TRUE(exported.title_block->starts_with(kHeader));
  ExpectNoFileLeftOver(exported);

  std::string edited = *exported.title_block;
  edited.replace(edited.find("Rahmen 2"), 8, "Rahmen zwei");
  const Outcome imported = RunProgram(kPranmor, {.drawing = drawing, .title_block = edited, .prepare = hold});
  EXPECT_TRUE(holder->Join());
  ExpectEndedQuietly(imported);
  cadsim::Drawing expected = *imported.drawing;
  expected.sheets[1].text_boxes[0].text = "Rahmen zwei";
  EXPECT_EQ(imported.final_drawing, expected);
}

// The temporary file held from the moment zelvik closes it, before it takes
// the title-block file's place. The holder opens it as soon as it can, which
// is after zelvik's close; whether it comes before the replacement is a race
// of microseconds, so several exports are made and each must end well.
TEST(RealDisks, ATemporaryFileHeldWhenClosedIsWaitedOut) {
  cadsim::Drawing drawing = DrawingFile("three_sheets.json");
  int held = 0;
  for (int run = 0; run < 3; ++run) {
    std::optional<Holder> holder;
    const Outcome outcome = RunProgram(
        kZelvik, {.drawing = drawing, .title_block = "old", .prepare = [&](const std::filesystem::path& title_block) {
                    holder.emplace(title_block.parent_path() / TemporaryName("Rahmen.xls", 0), 300ms);
                  }});
    held += holder->Join();
    ExpectEndedQuietly(outcome);
    ASSERT_TRUE(outcome.title_block);
    EXPECT_TRUE(outcome.title_block->starts_with(kHeader));
    ExpectNoFileLeftOver(outcome);
  }
  RecordProperty("temporary file held", held);
  EXPECT_GT(held, 0) << "the holder never came before the replacement";
}

// An export killed while it waits for a busy CAD application leaves its
// temporary file; the next export of that drawing removes it, and only it.
TEST(RealDisks, AKilledExportsTemporaryFileIsRemovedByTheNext) {
  cadsim::Drawing drawing = DrawingFile("three_sheets.json");
  const Outcome plain = RunProgram(kZelvik, {.drawing = drawing});
  const auto counting = std::ranges::find_if(plain.calls, [](const std::string& call) {
    return call.find("4197") != std::string::npos;  // the sheets, read first by the counting pass
  });
  ASSERT_NE(counting, plain.calls.end());
  cadsim::Drawing busy = drawing;
  busy.busy = cadsim::Busy{.after_calls = static_cast<int>(counting - plain.calls.begin()), .for_ms = 30000};
  std::filesystem::path folder;
  const Outcome killed = RunProgram(
      kZelvik, {.drawing = busy,
                .title_block = "old",
                .prepare = [&](const std::filesystem::path& title_block) { folder = title_block.parent_path(); },
                .killed_after = 3s});
  EXPECT_FALSE(killed.ended);
  EXPECT_EQ(killed.title_block, "old");
  ASSERT_TRUE(std::ranges::count(killed.files, TemporaryName("Rahmen.xls", 0))) << "the killed export left nothing";

  const std::vector<std::string> theirs{"~zelvik-notes.tmp", TemporaryName("Welle.xls", 0), "Rahmen.xls.bak"};
  const Outcome next = RunProgram(
      kZelvik, {.drawing = drawing, .title_block = "old", .prepare = [&](const std::filesystem::path& title_block) {
                  WriteFileBytes(title_block.parent_path() / TemporaryName("Rahmen.xls", 0), "cut short");
                  for (const std::string& name : theirs) WriteFileBytes(title_block.parent_path() / name, "theirs");
                }});
  ExpectEndedQuietly(next);
  std::vector<std::string> expected = theirs;
  expected.push_back("Rahmen.xls");
  std::ranges::sort(expected);
  std::vector<std::string> files = next.files;
  std::erase(files, "Rahmen.dft");
  EXPECT_EQ(files, expected);
}

// `file` opened in Calc as text CSV (in UTF-8 after a byte order mark, else
// in Windows-1252, as the user chooses in Calc's dialog) and converted with
// `convert_to` (a filter as soffice --convert-to takes it); gives the file
// Calc wrote.
std::string ConvertedByCalc(const std::string& name, const std::string& file, const std::string& convert_to,
                            const std::string& extension) {
  const std::filesystem::path folder = FolderHolding(name, "Rahmen.csv", file);
  const std::string profile = "file://" + UnixPath(OutputFolder() / "libreoffice-profile");
  const std::string charset = file.starts_with(kByteOrderMark) ? "76" : "1";
  RunOnLinux("soffice --headless -env:UserInstallation=" + profile + " --infilter='CSV:44,34," + charset +
                 ",1,,1031,true,false' --convert-to '" + convert_to + "' --outdir saved Rahmen.csv",
             folder, 120s);
  const std::optional<std::string> saved = FileBytes(folder / "saved" / ("Rahmen." + extension));
  if (!saved) throw std::runtime_error("Calc saved no " + extension + " in " + UnixPath(folder));
  return *saved;
}

struct WorkbookSave {
  const char* convert_to;
  const char* extension;
  std::string kind;  // as the message names it
};

const WorkbookSave kExcelSaves[] = {
    {"xls:MS Excel 97", "xls", "eine Excel-Arbeitsmappe (Excel 97-2003)"},
    {"xlsx:Calc MS Excel 2007 XML", "xlsx", "eine Excel-Arbeitsmappe (.xlsx)"},
};

// The exported file with one value edited, saved by Calc as `save` in a folder of the case `name`.
std::string EditedWorkbook(const std::string& name, std::string exported, const WorkbookSave& save) {
  exported.replace(exported.find("Rahmen 2"), 8, "Rahmen zwei");
  return ConvertedByCalc(name + "-" + save.extension, exported, save.convert_to, save.extension);
}

TEST(RealDisks, AWorkbookSavedUnderTheTitleBlockFilesNameIsNamedAndNothingApplied) {
  const cadsim::Drawing drawing = DrawingFile("three_sheets.json");
  const Outcome exported = RunProgram(kZelvik, {.drawing = drawing});
  ASSERT_TRUE(exported.title_block);
  const WorkbookSave saves[] = {
      kExcelSaves[0],
      kExcelSaves[1],
      {"ods", "ods", "eine OpenDocument-Tabelle (.ods)"},
      {"html:XHTML Calc File:UTF8", "html", "eine HTML-Tabelle (Webseite)"},
  };
  for (const WorkbookSave& save : saves) {
    SCOPED_TRACE(save.extension);
    const std::string workbook = EditedWorkbook("workbook", *exported.title_block, save);
    const Outcome outcome = RunProgram(kPranmor, {.drawing = drawing, .title_block = workbook});
    EXPECT_EQ(outcome.message_boxes,
              (std::vector<MessageBoxSeen>{OkBox(
                  "pranmor", pranmor::WorkbookMessage(Utf8FromWide(outcome.title_block_path.wstring()), save.kind))}));
    EXPECT_TRUE(outcome.progress_states.empty()) << "no window";
    EXPECT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.final_drawing, outcome.drawing) << "nothing applied";
  }
}

// A drafter saved the edited file from Excel as an Excel 97-2003 workbook
// under its own name, then started zelvik in place of pranmor: the workbook
// stays byte for byte, before any window, and the message says what to do.
TEST(RealDisks, AWorkbookSavedUnderTheTitleBlockFilesNameIsLeftAsItIsByAnExport) {
  const cadsim::Drawing drawing = DrawingFile("three_sheets.json");
  const Outcome exported = RunProgram(kZelvik, {.drawing = drawing});
  ASSERT_TRUE(exported.title_block);
  for (const WorkbookSave& save : kExcelSaves) {
    SCOPED_TRACE(save.extension);
    const std::string workbook = EditedWorkbook("export-over", *exported.title_block, save);
    const Outcome outcome = RunProgram(kZelvik, {.drawing = drawing, .title_block = workbook});
    EXPECT_EQ(
        outcome.message_boxes,
        (std::vector<MessageBoxSeen>{OkBox(
            "zelvik", zelvik::KeptWorkbookMessage(Utf8FromWide(outcome.title_block_path.wstring()), save.kind))}));
    EXPECT_TRUE(outcome.progress_states.empty()) << "no window";
    EXPECT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.exit_code, static_cast<DWORD>(ExitCode::Workbook));
    EXPECT_EQ(outcome.title_block, workbook) << "byte for byte";
    EXPECT_EQ(outcome.files, std::vector<std::string>{"Rahmen.xls"});
  }
}

// A file of NUL bytes at the path, large and sparse, as a copy broken off
// leaves it: pranmor refuses it as no text, before any window. 256 MiB, or
// E2E_NUL_FILE_MIB, to measure the program's memory on a larger one from outside.
TEST(RealDisks, AFileOfNulBytesIsRefusedAsNoText) {
  const char* mebibytes = std::getenv("E2E_NUL_FILE_MIB");
  const LONGLONG nul_bytes = (mebibytes ? std::atoll(mebibytes) : 256) << 20;
  const auto sparse = [&](const std::filesystem::path& title_block) {
    const FileHandle file{CreateFileW(title_block.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr)};
    LARGE_INTEGER size{};
    size.QuadPart = nul_bytes;
    ASSERT_TRUE(file && SetFilePointerEx(file.get(), size, nullptr, FILE_BEGIN) && SetEndOfFile(file.get()));
  };
  const Outcome outcome =
      RunProgram(kPranmor, {.drawing = DrawingFile("three_sheets.json"), .title_block = "", .prepare = sparse});
  EXPECT_EQ(outcome.message_boxes,
            (std::vector<MessageBoxSeen>{
                OkBox("pranmor", pranmor::NoTextMessage(Utf8FromWide(outcome.title_block_path.wstring())))}));
  EXPECT_TRUE(outcome.progress_states.empty()) << "no window";
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.exit_code, static_cast<DWORD>(ExitCode::NotText));
  EXPECT_EQ(outcome.final_drawing, outcome.drawing) << "nothing applied";
  ASSERT_TRUE(outcome.title_block);
  EXPECT_EQ(outcome.title_block->size(), static_cast<std::size_t>(nul_bytes));
}

struct HeaderFile {
  const char* what;
  std::string file;
};

TEST(RealDisks, AHeaderOfTheUsersOwnIsPassedOverAndEveryRecordApplied) {
  const HeaderFile files[] = {
      {"a fifth column Bemerkung with content", "\"TextboxID\",\"Type\",\"Sheetname\",\"Value\",\"Bemerkung\"\r\n" +
                                                    TextBoxLine("Blatt 1", "eins",
                                                                ",\"gepr\xC3\xBC"
                                                                "ft\"") +
                                                    TextBoxLine("Blatt 2", "zwei", ",") +
                                                    TextBoxLine("Blatt 3", "drei", ",\"neu, vom 1.3.\"")},
      {"a title line of one field", "Schriftfeld Welle 40x120\r\n" + TextBoxLine("Blatt 1", "eins") +
                                        TextBoxLine("Blatt 2", "zwei") + TextBoxLine("Blatt 3", "drei")},
      {"semicolons with column names of the user's own",
       "ID;Art;Blatt;Wert\r\nT1;2004510816;Blatt 1;eins\r\nT1;2004510816;Blatt 2;zwei\r\n"
       "T1;2004510816;Blatt 3;drei\r\n"},
  };
  for (const HeaderFile& c : files) {
    SCOPED_TRACE(c.what);
    const Outcome outcome = RunProgram(kPranmor, {.drawing = DrawingFile("three_sheets.json"), .title_block = c.file});
    ExpectEndedQuietly(outcome);
    ASSERT_TRUE(outcome.drawing);
    cadsim::Drawing expected = *outcome.drawing;
    expected.sheets[0].text_boxes[0].text = "eins";
    expected.sheets[1].text_boxes[0].text = "zwei";
    expected.sheets[2].text_boxes[0].text = "drei";
    EXPECT_EQ(outcome.final_drawing, expected);
  }
}

// A drawing of one sheet whose text boxes hold `texts`.
cadsim::Drawing DrawingOfTexts(const std::vector<std::string>& texts) {
  cadsim::Drawing drawing = DrawingFile("three_sheets.json");
  drawing.sheets.resize(1);
  drawing.sheets[0].triple_texts.clear();
  drawing.sheets[0].text_boxes.clear();
  for (std::size_t at = 0; at < texts.size(); ++at)
    drawing.sheets[0].text_boxes.push_back({.id = "T" + std::to_string(at + 1), .text = texts[at]});
  return drawing;
}

// The records as Excel saves them on a German Windows: ";" between the
// fields, quotes only where a field needs them, CR LF; "CSV UTF-8" in UTF-8
// behind a byte order mark, plain "CSV" in the code page.
std::string SavedByExcel(const cadsim::Drawing& drawing, bool utf8) {
  const auto field = [](const std::string& text) {
    if (text.find_first_of(";\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) quoted += c == '"' ? std::string{"\"\""} : std::string{c};
    return quoted + "\"";
  };
  std::string file = "TextboxID;Type;Sheetname;Value\r\n";
  for (const cadsim::TextBox& box : drawing.sheets[0].text_boxes)
    file += field(box.id) + ";2004510816;" + field(drawing.sheets[0].name) + ";" + field(box.text) + "\r\n";
  if (utf8) return kByteOrderMark + file;
  const std::optional<std::string> in_code_page = AnsiFromUtf8(file);
  if (!in_code_page) throw std::logic_error("a text beyond the code page");
  return *in_code_page;
}

struct EncodingSave {
  const char* what;
  std::function<std::string(const std::string& exported, const cadsim::Drawing& drawing)> save;
};

// Texts whose bytes in code page 1252 are well-formed UTF-8 too, and UTF-8
// texts with a Hebrew or Arabic letter standing alone beside umlauts: the
// file is exported, saved again as Excel and Calc save it, and imported into
// the drawing with other texts; every text comes back as it was written.
TEST(RealDisks, TextsSavedByExcelAndCalcInEitherEncodingComeBackAsWritten) {
  // In the code page, the whole file is well-formed UTF-8 too.
  const std::vector<std::string> in_code_page = {"Ä–Nr. 3", "Ä—Index B", "APPROUVÉ\u00A0:", "ä€€", "Maß²",
                                                 "Ø±0,1",   "Fuß…"};
  const std::vector<std::string> in_utf8 = {"Gebäude",  "גיליון א", "مبنى ب", "Größe ⌀40",     "Чертёж № 5",
                                            "図面番号", "α = 30°",  "Łódź",   "Šroub, Dvořák", "Échelle"};
  const auto calc = [](int charset) {
    return [charset](const std::string& exported, const cadsim::Drawing&) {
      return ConvertedByCalc(
          "encoding-" + std::to_string(charset), exported,
          "csv:Text - txt - csv (StarCalc):44,34," + std::to_string(charset) + ",1,,1031,false,false,true", "csv");
    };
  };
  const EncodingSave code_page_saves[] = {
      {"Calc, Windows-1252", calc(1)},
      {"Calc, UTF-8", calc(76)},
      {"Excel, CSV", [](const std::string&, const cadsim::Drawing& d) { return SavedByExcel(d, false); }},
      {"Excel, CSV UTF-8", [](const std::string&, const cadsim::Drawing& d) { return SavedByExcel(d, true); }},
  };
  const EncodingSave utf8_saves[] = {
      {"Calc, UTF-8", calc(76)},
      {"Excel, CSV UTF-8", [](const std::string&, const cadsim::Drawing& d) { return SavedByExcel(d, true); }},
  };
  const auto check = [](const std::vector<std::string>& texts, const auto& saves) {
    const cadsim::Drawing drawing = DrawingOfTexts(texts);
    const Outcome exported = RunProgram(kZelvik, {.drawing = drawing});
    ASSERT_TRUE(exported.title_block);
    cadsim::Drawing other = drawing;
    for (cadsim::TextBox& box : other.sheets[0].text_boxes) box.text = "alt";
    for (const EncodingSave& save : saves) {
      SCOPED_TRACE(save.what);
      const std::string file = save.save(*exported.title_block, drawing);
      const Outcome imported = RunProgram(kPranmor, {.drawing = other, .title_block = file});
      ExpectEndedQuietly(imported);
      ASSERT_TRUE(imported.final_drawing);
      for (std::size_t at = 0; at < texts.size(); ++at)
        EXPECT_EQ(imported.final_drawing->sheets[0].text_boxes[at].text, texts[at]);
    }
  };
  {
    SCOPED_TRACE("texts of the code page");
    check(in_code_page, code_page_saves);
  }
  {
    SCOPED_TRACE("texts beyond it");
    check(in_utf8, utf8_saves);
  }
}

}  // namespace
}  // namespace e2e

}  // namespace titleblock
