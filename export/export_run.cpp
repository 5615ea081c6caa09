#include "export/export_run.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "common/cad_model.h"
#include "common/progress_view.h"
#include "common/titleblock_file.h"

namespace zelvik {
namespace {

// What the writing pass reads for one kind of item.
struct ItemKind {
  MemberId collection;  // sheet member
  const Role* role;
  MemberId id;
  std::int32_t type;
  std::string (*read_value)(const Object& item);
};

std::string TextBoxValue(const Object& box) { return GetText(box, member::kTextBoxText); }

std::string SingleTextValue(const Object& item) { return GetText(item, member::kSingleText); }

// Fails when the first or second text would not come back out of the value
// as it went in.
std::string TripleTextValue(const Object& item) {
  const std::string first = GetText(item, member::kTripleText1);
  const std::string second = GetText(item, member::kTripleText2);
  const std::string third = GetText(item, member::kTripleText3);
  return EncodeTripleValue(first, second, third);
}

constexpr ItemKind kTextBoxes{member::kTextBoxes, &role::kTextBoxItem, member::kTextBoxId,
                              TypeTextBox, TextBoxValue};
constexpr ItemKind kSingleTexts{member::kSingleTexts, &role::kSingleTextItem, member::kTextItemId,
                                TypeSingleText, SingleTextValue};
constexpr ItemKind kTripleTexts{member::kTripleTexts, &role::kTripleTextItem, member::kTextItemId,
                                TypeTripleText, TripleTextValue};

std::int32_t ItemCount(const Object& sheet, MemberId collection) {
  return GetObject(sheet, collection)->Call(name::kCount).ToInt32();
}

Enumeration Sheets(const Object& document) {
  return Enumerate(AsRole(GetObject(document, member::kSheets), role::kSheetCollection),
                   &role::kDrawingSheet);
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

  void Run() {
    if (!OpenFile()) return;
    CountItems();
    if (total_ == 0) {
      CloseFile();
      ReportFileFailure();
      return;
    }
    progress_.Start(total_);
    done_ = 0;
    FileStep([&] { file_.WriteHeader(); });
    WriteSheets();
    CloseFile();
    progress_.Close();
    ReportFileFailure();
  }

 private:
  // The earlier file is not deleted first: the writer builds the new one
  // beside it and puts it in its place on Close. Without a path no file is
  // touched, and the open check reports it like a file that cannot be opened.
  bool OpenFile() {
    errors_.clear();
    errors_.step([&] {
      if (!path_) Fail(error::kPathNotFound, "no title-block file path");
      file_.Open(*path_);
    });
    if (!errors_.failed()) return true;
    errors_.clear();
    platform_.ShowMessage(std::string{kCannotWriteMessage});
    return false;
  }

  void CountItems() {
    Object sheet;
    errors_.for_each([&] { return Sheets(document_); }, sheet, [&] { CountSheet(sheet); });
  }

  // One statement: a call that fails, or a total past 32 bits, and the sheet adds nothing.
  void CountSheet(const Object& sheet) {
    errors_.step([&] {
      const std::int32_t boxes = ItemCount(sheet, member::kTextBoxes);
      const std::int32_t singles = ItemCount(sheet, member::kSingleTexts);
      const std::int32_t triples = ItemCount(sheet, member::kTripleTexts);
      total_ = CheckedAdd(CheckedAdd(CheckedAdd(total_, boxes), singles), triples);
    });
  }

  void WriteSheets() {
    Object sheet;
    errors_.for_each([&] { return Sheets(document_); }, sheet, [&] { WriteSheet(sheet); });
  }

  // The items of a sheet whose name cannot be read are passed over: their
  // records would carry no name of their own.
  void WriteSheet(const Object& sheet) {
    std::string sheet_name;
    if (!errors_.step([&] { sheet_name = GetText(sheet, member::kSheetName); })) return;
    WriteItems(sheet, kTextBoxes, sheet_name);
    WriteItems(sheet, kSingleTexts, sheet_name);
    WriteItems(sheet, kTripleTexts, sheet_name);
  }

  // A fresh element for each collection: an enumeration that cannot start
  // runs its body once on the element as it was, which then holds no item.
  void WriteItems(const Object& sheet, const ItemKind& kind, const std::string& sheet_name) {
    Object item;
    errors_.for_each([&] { return Enumerate(GetObject(sheet, kind.collection), kind.role); }, item,
                     [&] { WriteItem(item, kind, sheet_name); });
  }

  // An item whose ID or value cannot be read is passed over: no record, no
  // count, no ID in the window.
  void WriteItem(const Object& item, const ItemKind& kind, const std::string& sheet_name) {
    TitleBlockRecord record{.id = {}, .type = kind.type, .sheet_name = sheet_name, .value = {}};
    if (!errors_.step([&] { record.id = GetText(item, kind.id); })) return;
    if (!errors_.step([&] { record.value = kind.read_value(item); })) return;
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

  void ReportFileFailure() {
    if (file_failed_) platform_.ShowMessage(std::string{kCannotWriteMessage});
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
};

}  // namespace

void RunExport(ErrorState& errors, Platform& platform, const DrawingConnection& connection) {
  ExportRun{errors, platform, connection}.Run();
}

}  // namespace zelvik
