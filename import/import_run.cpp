#include "import/import_run.h"

#include <optional>

#include "common/cad_model.h"
#include "common/progress_view.h"
#include "common/stringhelper.h"
#include "common/titleblock_file.h"
#include "import/textbox_update.h"

namespace pranmor {

std::string OpenMessage(const std::string& path) {
  return "Schriftfelddatei = " + path + " kann nicht geöffnet werden.";
}

std::string SheetMessage(const std::string& sheet_name) {
  return "Blatt = " + sheet_name + " in Zeichnung nicht gefunden (Abbruch)";
}

std::string LineMessage(const std::string& path, std::int32_t line) {
  return "Schriftfelddatei = " + path + ", Zeile " + std::to_string(line) + " kann nicht gelesen werden (Abbruch)";
}

std::string WriteMessage(const std::string& id, const std::string& sheet_name, bool stops) {
  return "Wert für " + id + " auf Blatt = " + sheet_name + " kann nicht geschrieben werden" +
         (stops ? " (Abbruch)" : "");
}

namespace {

Object LookUpSheet(const Object& document, const std::string& sheet_name) {
  const Object sheets = AsRole(GetObject(document, member::kSheets), role::kSheetCollection);
  Value name{sheet_name};
  return AsRole(sheets->Get(member::kDefaultMember, name, PassBy::Value).ToObject(), role::kDrawingSheet);
}

Object LookUpItem(const Object& sheet, MemberId collection, const std::string& id, const Role& role) {
  Value argument{id};
  return AsRole(GetObject(sheet, collection)->Call(name::kItem, argument, PassBy::Reference).ToObject(), role);
}

void PutText(const Object& item, MemberId member, const std::string& text) {
  Value argument{text};
  item->Put(member, argument, PassBy::Reference);
}

void ApplySingleText(ErrorState& errors, const Object& sheet, const TitleBlockRecord& record) {
  Object item;
  errors.step([&] { item = LookUpItem(sheet, member::kSingleTexts, record.id, role::kSingleTextItem); });
  if (errors.failed() || !item) {  // C4
    errors.clear();
    return;
  }
  errors.step([&] { PutText(item, member::kSingleText, record.value); });
}

// The first part of the value takes the record's value's place.
void ApplyTripleText(ErrorState& errors, const Object& sheet, TitleBlockRecord& record) {
  Object item;
  errors.step([&] { item = LookUpItem(sheet, member::kTripleTexts, record.id, role::kTripleTextItem); });
  if (errors.failed() || !item) {  // C5
    errors.clear();
    return;
  }
  const std::string separator{kTripleSeparator};
  std::string rest, second_part, third_part;
  if (!SplitAtFirst(record.value, record.value, rest, separator)) return;
  if (!SplitAtFirst(rest, second_part, third_part, separator)) return;
  errors.step([&] { PutText(item, member::kTripleText1, record.value); });
  errors.step([&] { PutText(item, member::kTripleText2, second_part); });
  errors.step([&] { PutText(item, member::kTripleText3, third_part); });
}

void ApplyRecord(ErrorState& errors, const Object& sheet, TitleBlockRecord& record) {
  switch (record.type) {
    case TypeTextBox: UpdateTextBox(errors, sheet, record.id, record.value); break;
    case TypeSingleText: ApplySingleText(errors, sheet, record); break;
    case TypeTripleText: ApplyTripleText(errors, sheet, record); break;
  }
}

}  // namespace

void RunImport(ErrorState& errors, Platform& platform, const DrawingConnection& connection) {
  if (!connection.title_block_path) {
    errors.clear();
    platform.ShowMessage(std::string{kNoPathMessage});
    return;
  }
  const std::string& path = *connection.title_block_path;
  TitleBlockReader file(platform.Files());

  errors.step([&] { file.Open(path); });
  if (errors.failed()) {  // C1
    errors.clear();
    platform.ShowMessage(OpenMessage(path));
    return;
  }
  // The counting pass reads each record as the applying pass will, so that a
  // record that cannot be read stops the run before anything is applied.
  std::int32_t record_count = -1;
  std::optional<std::int32_t> unreadable_line;
  std::string scratch;
  TitleBlockRecord scratch_record;
  bool header = true;
  while (errors.test([&] { return !file.AtEnd(); })) {
    const bool read = errors.step([&] {
      if (header) file.ReadTextFields(scratch, scratch, scratch, scratch);
      else file.ReadRecord(scratch_record);
    });
    header = false;
    if (!read && !unreadable_line) unreadable_line = file.RecordLine();
    errors.step([&] { record_count = CheckedAdd(record_count, 1); });
  }
  errors.step([&] { file.Close(); });
  if (record_count == 0 && !errors.failed()) return;

  ProgressView progress(errors, platform);
  progress.Start(record_count);
  std::int32_t done = 0;

  errors.step([&] { file.Open(path); });
  if (errors.failed()) {  // C2
    errors.clear();
    platform.ShowMessage(unreadable_line ? LineMessage(path, *unreadable_line) : OpenMessage(path));
    return;
  }
  TitleBlockRecord record;
  std::string header_type;
  // What the next sheet check reports instead of a missing sheet: a read
  // failure (the first one since the last check), or a write that failed.
  std::optional<std::string> unread;
  std::optional<TitleBlockRecord> unwritten;
  if (!errors.step([&] { file.ReadTextFields(record.id, header_type, record.sheet_name, record.value); }))
    unread = LineMessage(path, file.RecordLine());

  while (errors.test([&] { return !file.AtEnd(); })) {
    const bool read = errors.step([&] { file.ReadRecord(record); });
    errors.step([&] { done = CheckedAdd(done, 1); });
    if (!read && !unread) unread = LineMessage(path, file.RecordLine());
    progress.Advance(done, record_count, record.id);
    Object sheet;
    errors.step([&] { sheet = LookUpSheet(connection.document, record.sheet_name); });
    if (errors.failed() || !sheet) {  // C3
      errors.clear();
      platform.ShowMessage(unwritten ? WriteMessage(unwritten->id, unwritten->sheet_name, true)
                           : unread  ? *unread
                                     : SheetMessage(record.sheet_name));
      errors.step([&] { file.Close(); });
      return;
    }
    ApplyRecord(errors, sheet, record);
    if (errors.failed()) unwritten = record;
  }
  errors.step([&] { file.Close(); });
  if (unwritten) {
    errors.clear();
    platform.ShowMessage(WriteMessage(unwritten->id, unwritten->sheet_name, false));
  }
  progress.Hide();
  progress.Close();
}

}  // namespace pranmor
