#include "export/export_run.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/automation/cad_model.h"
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
    if (!OpenFile()) return ExitCode::FileNotWritten;
    CountItems();
    if (StoppedByCadApplication()) return StopCode();
    if (total_ == 0) {
      if (counting_failed_) {
        platform_.ShowMessage(std::string{kCannotWriteMessage});
        return ExitCode::FileNotWritten;
      }
      CloseFile();
      return ReportFileFailure() ? ExitCode::FileNotWritten : ExitCode::Done;
    }
    progress_.Start(total_);
    done_ = 0;
    FileStep([&] { file_.WriteHeader(); });
    WriteSheets();
    progress_.CheckClosedByUser();  // closed after the last record, still before the file takes its place
    if (StoppedByCadApplication()) return StopCode();
    CloseFile();
    progress_.Close();
    if (ReportFileFailure()) return ExitCode::FileNotWritten;
    return ReportLeftOut() ? ExitCode::Incomplete : ExitCode::Done;
  }

 private:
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
    errors_.step([&] { done_ = CheckedAdd(done_, 1); });
    progress_.Advance(done_, total_, record.id);
  }

  void CloseFile() {
    FileStep([&] { file_.Close(); });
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
};

}  // namespace

ExitCode RunExport(ErrorState& errors, Platform& platform, const DrawingConnection& connection) {
  return ExportRun{errors, platform, connection}.Run();
}

}  // namespace zelvik

}  // namespace titleblock
