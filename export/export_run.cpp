#include "export/export_run.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "common/automation/cad_model.h"
#include "common/base/unicode.h"
#include "common/files/temporary_name.h"
#include "common/run/item_kind.h"
#include "common/run/progress_view.h"
#include "common/titleblock/titleblock_file.h"

namespace titleblock {

namespace zelvik {
namespace {

// What the writing pass makes of the reads of one kind of item
// (ItemKind::reads): its value.
struct ExportedKind {
  const ItemKind& kind;
  std::string (*value_of)(const Reads& reads);
};

std::string TextValue(const Reads& reads) { return reads.At(1).ToText(); }

// Fails when the first or second text would not come back out of the value
// as it went in.
std::string TripleTextValue(const Reads& reads) {
  return EncodeTripleValue(reads.At(1).ToText(), reads.At(2).ToText(), reads.At(3).ToText());
}

constexpr ExportedKind kTextBoxes{kTextBoxKind, TextValue};
constexpr ExportedKind kSingleTexts{kSingleTextKind, TextValue};
constexpr ExportedKind kTripleTexts{kTripleTextKind, TripleTextValue};

std::int32_t ItemCount(const Object& sheet, MemberId collection) {
  return GetObject(sheet, collection)->Call(names::kCount).ToInt32();
}

Enumeration Sheets(const Object& document) {
  return Enumerate(AsRole(GetObject(document, members::kSheets), roles::kSheetCollection), &roles::kDrawingSheet);
}

// A record as the new file holds it, to tell which records of the earlier
// file it repeats; a record the earlier file holds twice is repeated by one.
// Line breaks count alike as CR LF, LF or CR, as the import compares texts:
// a spreadsheet saves those in a cell as LF.
using RecordKey = std::tuple<std::int32_t, std::string, std::string, std::string>;

std::string WithLfLineBreaks(const std::string& text) {
  std::string lf;
  lf.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') continue;
    lf += text[at] == '\r' ? '\n' : text[at];
  }
  return lf;
}

RecordKey RecordKeyOf(const TitleBlockRecord& record) {
  return {record.type, record.sheet_name, record.id, WithLfLineBreaks(record.value)};
}

class ExportRun {
 public:
  ExportRun(ErrorState& errors, Platform& platform, const DrawingConnection& connection)
      : errors_(errors),
        platform_(platform),
        document_(connection.document),
        path_(connection.title_block_path),
        file_(platform.Files()),
        progress_(errors, platform) {}

  ExitCode Run() {
    if (StoppedByCadApplication()) return StopCode();
    if (WorkbookAtThePath()) return ExitCode::Workbook;
    if (!OpenFile()) return ExitCode::FileNotWritten;
    CountItems();
    if (StoppedByCadApplication()) return StopCode();
    if (total_ == 0) {
      if (counting_failed_) {
        platform_.ShowMessage(std::string{kCannotWriteMessage});
        return ExitCode::FileNotWritten;
      }
      CloseFile();
      if (ReportWorkbook()) return ExitCode::Workbook;
      if (ReportFileFailure()) return ExitCode::FileNotWritten;
      return ReportKept() ? ExitCode::EditsKept : ExitCode::Done;
    }
    progress_.Start(total_);
    done_ = 0;
    FileStep([&] { file_.WriteHeader(); });
    WriteSheets();
    progress_.CheckClosedByUser();  // closed after the last record, still before the file takes its place
    if (StoppedByCadApplication()) return StopCode();
    CloseFile();
    progress_.Close();
    if (ReportWorkbook()) return ExitCode::Workbook;
    if (ReportFileFailure()) return ExitCode::FileNotWritten;
    const bool left_out = ReportLeftOut();
    if (ReportKept()) return ExitCode::EditsKept;
    return left_out ? ExitCode::Incomplete : ExitCode::Done;
  }

 private:
  // A workbook saved under the title-block file's name holds the user's
  // edits in a form the export cannot tell apart from the drawing's texts:
  // it is left as it is, before anything is written or shown.
  bool WorkbookAtThePath() {
    if (!path_) return false;
    TitleBlockReader earlier(platform_.Files());
    errors_.attempt([&] { earlier.Open(*path_); });
    if (earlier.OpenedWorkbook() == Workbook::None) return false;
    platform_.ShowMessage(KeptWorkbookMessage(*path_, WorkbookName(earlier.OpenedWorkbook())));
    return true;
  }

  // The earlier file is not deleted first: the writer builds the new one
  // beside it and puts it in its place on Close. Without a path no file is
  // touched, and the open check reports it like a file that cannot be opened.
  bool OpenFile() {
    errors_.clear();
    errors_.step([&] {
      if (!path_) Fail(errors::kPathNotFound, "no title-block file path");
      file_.Open(*path_);
    });
    if (!errors_.failed()) return true;
    errors_.clear();
    platform_.ShowMessage(std::string{kCannotWriteMessage});
    return false;
  }

  // A drawing whose items could not be counted is not taken for one without
  // items: its earlier file is not replaced by an empty one.
  void CountItems() {
    if (!errors_.for_each([&] { return Sheets(document_); }, [&](const Object& sheet) { CountSheet(sheet); }))
      counting_failed_ = true;
  }

  // One statement: a call that fails, or a total past 32 bits, and the sheet adds nothing.
  void CountSheet(const Object& sheet) {
    if (!sheet) return;
    counting_failed_ |= !errors_.step([&] {
      const std::int32_t boxes = ItemCount(sheet, members::kTextBoxes);
      const std::int32_t singles = ItemCount(sheet, members::kSingleTexts);
      const std::int32_t triples = ItemCount(sheet, members::kTripleTexts);
      total_ = CheckedAdd(CheckedAdd(CheckedAdd(total_, boxes), singles), triples);
    });
  }

  void WriteSheets() {
    std::int32_t sheet_number = 0;
    const bool all_sheets = errors_.for_each([&] { return Sheets(document_); },
                                             [&](const Object& sheet) {
                                               if (sheet) WriteSheet(sheet, ++sheet_number);
                                             });
    if (!all_sheets) left_out_.push_back({.what = LeftOut::What::RestOfSheets});
  }

  // The items of a sheet whose name cannot be read are passed over: their
  // records would carry no name of their own.
  void WriteSheet(const Object& sheet, std::int32_t sheet_number) {
    std::string sheet_name;
    if (!errors_.step([&] { sheet_name = GetText(sheet, members::kSheetName); })) {
      left_out_.push_back({.what = LeftOut::What::SheetWithoutName, .sheet_number = sheet_number});
      return;
    }
    WriteItems(sheet, kTextBoxes, sheet_name);
    WriteItems(sheet, kSingleTexts, sheet_name);
    WriteItems(sheet, kTripleTexts, sheet_name);
  }

  void WriteItems(const Object& sheet, const ExportedKind& exported, const std::string& sheet_name) {
    const bool all_items =
        errors_.for_each([&] { return Enumerate(GetObject(sheet, exported.kind.collection), exported.kind.role); },
                         [&](const Object& item) { WriteItem(item, exported, sheet_name); });
    if (!all_items) left_out_.push_back({.what = LeftOut::What::RestOfSheet, .sheet_name = sheet_name});
  }

  // An item whose ID or value cannot be read is passed over: no record, no
  // count, no ID in the window. An enumeration that could not start gives
  // no item to pass over.
  void WriteItem(const Object& item, const ExportedKind& exported, const std::string& sheet_name) {
    if (!item) return;
    TitleBlockRecord record{.id = {}, .type = exported.kind.type, .sheet_name = sheet_name, .value = {}};
    // Read in one go, each still a step of its own: an ID that cannot be
    // read leaves the value unread.
    const Reads reads = ReadEach(item, exported.kind.reads);
    if (!errors_.step([&] { record.id = reads.At(0).ToText(); })) {
      left_out_.push_back({.what = LeftOut::What::ItemWithoutId, .sheet_name = sheet_name});
      return;
    }
    if (!errors_.step([&] { record.value = exported.value_of(reads); })) {
      left_out_.push_back({.what = LeftOut::What::Item, .id = record.id, .sheet_name = sheet_name});
      return;
    }
    FileStep([&] { file_.WriteRecord(record); });
    written_.insert(RecordKeyOf(record));
    errors_.step([&] { done_ = CheckedAdd(done_, 1); });
    progress_.Advance(done_, total_, record.id);
  }

  // The earlier file is read once more just before the new one takes its
  // place, so that a save made during the run is judged too. One that holds
  // values the new file lacks is first copied beside it, and only once that
  // copy is complete on disk does the new file replace it: whatever fails,
  // the values stay on disk, in the one file or the other.
  void CloseFile() {
    FileStep([&] {
      if (!file_failed_) KeepEarlierFile();
      file_.Close();
    });
  }

  void KeepEarlierFile() {
    FileSystem& files = platform_.Files();
    std::string bytes;
    try {
      bytes = files.ReadAll(*path_);
    } catch (const Failure& failure) {
      if (failure.number == errors::kFileNotFound) return;  // no earlier file
      throw;
    }
    const std::int64_t values = ValuesNotWritten(bytes);
    if (values == 0) return;
    const std::string kept = KeptPath(*path_);
    const std::unique_ptr<OutputFile> copy = files.CreateReplacement(kept);
    copy->Write(bytes);
    copy->Commit();
    kept_path_ = kept;
    kept_values_ = values;
  }

  // The records of the earlier file that the new one does not hold as they
  // are: values edited, and those of items gone from the drawing. A line that
  // cannot be read may hold an edit too. A file that is no text holds none;
  // a workbook saved meanwhile stops the replacement.
  std::int64_t ValuesNotWritten(std::string bytes) {
    TitleBlockReader earlier(platform_.Files());
    try {
      earlier.OpenBytes(std::move(bytes), *path_);
    } catch (const Failure&) {
      workbook_ = earlier.OpenedWorkbook();
      if (workbook_ != Workbook::None) throw;
      return 0;
    }
    std::int64_t values = 0;
    for (bool header = earlier.AtHeader(); !earlier.AtEnd(); header = false) {
      std::string scratch;
      TitleBlockRecord record;
      try {
        if (header) {
          earlier.ReadTextFields(scratch, scratch, scratch, scratch);
          continue;
        }
        earlier.ReadRecord(record);
      } catch (const Failure&) {
        ++values;
        continue;
      }
      if (!written_.contains(RecordKeyOf(record))) ++values;
    }
    return values;
  }

  bool ReportWorkbook() {
    if (workbook_ == Workbook::None) return false;
    errors_.clear();
    platform_.ShowMessage(KeptWorkbookMessage(*path_, WorkbookName(workbook_)));
    return true;
  }

  bool ReportKept() {
    if (!kept_path_) return false;
    platform_.ShowMessage(KeptFileMessage(*kept_path_, kept_values_));
    return true;
  }

  // A file step's failure stays pending like any other, and is remembered
  // apart for the end of the run: a file that was not written is no success.
  template <class Statement>
  void FileStep(Statement&& statement) {
    if (!errors_.step(std::forward<Statement>(statement))) file_failed_ = true;
  }

  // A new file that could not take the earlier one's place, where none is
  // left under the file's name, stays beside it and is named.
  bool ReportFileFailure() {
    if (!file_failed_) return false;
    const std::string kept = file_.KeptAs();
    platform_.ShowMessage(kept.empty() ? std::string{kCannotWriteMessage} : NewFileKeptMessage(kept, *path_));
    return true;
  }

  // The counting pass's total less the records written, and never fewer
  // than were named: an enumeration cut short leaves out items unseen.
  // Gives whether anything was left out.
  bool ReportLeftOut() {
    if (left_out_.empty()) return false;
    std::int32_t named = 0;
    for (const LeftOut& part : left_out_)
      if (part.what == LeftOut::What::Item || part.what == LeftOut::What::ItemWithoutId) ++named;
    const std::int64_t unwritten = std::int64_t{total_} - done_;
    const std::int32_t missing = unwritten > named ? static_cast<std::int32_t>(unwritten) : named;
    platform_.ShowMessage(LeftOutMessage(missing, left_out_));
    return true;
  }

  // A lost connection, an application that gave no answer, or the window
  // closed by the user: nothing is put in place of the earlier file, as the
  // writer, left unclosed, removes what it wrote.
  bool StoppedByCadApplication() {
    if (!errors_.stopped()) return false;
    progress_.Close();
    errors_.clear();
    platform_.ShowMessage(std::string{errors_.cancelled()   ? kCancelledMessage
                                      : errors_.no_answer() ? kNoAnswerMessage
                                                            : kConnectionLostMessage});
    return true;
  }

  ExitCode StopCode() const {
    return errors_.cancelled()   ? ExitCode::Cancelled
           : errors_.no_answer() ? ExitCode::NoAnswer
                                 : ExitCode::ConnectionLost;
  }

  ErrorState& errors_;
  Platform& platform_;
  const Object& document_;
  const std::optional<std::string>& path_;
  TitleBlockWriter file_;
  ProgressView progress_;
  std::int32_t total_ = 0;
  std::int32_t done_ = 0;
  bool file_failed_ = false;
  bool counting_failed_ = false;
  std::vector<LeftOut> left_out_;
  std::set<RecordKey> written_;           // the new file's records
  Workbook workbook_ = Workbook::None;    // found at the path when the new file was to replace it
  std::optional<std::string> kept_path_;  // where the earlier file was kept
  std::int64_t kept_values_ = 0;
};

}  // namespace

// Beside the title-block file, under its name with " (nicht übernommen)"
// before the extension. A name that would pass the 255 UTF-16 units that
// Windows allows a name is shortened at the end of the drawing's name.
std::string KeptPath(const std::string& path) {
  constexpr std::string_view kExtension = ".xls", kMark = " (nicht übernommen)";
  constexpr std::size_t kNameUnits = 255, kMarkUnits = 19;
  const std::string_view stem = std::string_view{path}.substr(0, path.size() - kExtension.size());
  const std::string_view name = FileNameOf(stem);
  std::size_t units = 0, at = 0;
  while (at < name.size()) {
    std::size_t next = at;
    const std::optional<char32_t> character = NextUtf8Character(name, next);
    if (!character) next = at + 1;
    const std::size_t width = character && *character >= 0x10000 ? 2 : 1;
    if (units + width > kNameUnits - kMarkUnits - kExtension.size()) break;
    units += width;
    at = next;
  }
  std::string kept{stem.substr(0, stem.size() - name.size() + at)};
  kept += kMark;
  kept += kExtension;
  return kept;
}

ExitCode RunExport(ErrorState& errors, Platform& platform, const DrawingConnection& connection) {
  return ExportRun{errors, platform, connection}.Run();
}

}  // namespace zelvik

}  // namespace titleblock
