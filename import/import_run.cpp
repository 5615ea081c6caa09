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

std::string HeaderMessage(const std::string& path) {
  return "Schriftfelddatei = " + path + ", Kopfzeile kann nicht gelesen werden (Abbruch)";
}

std::string RecordMessage(const std::string& path, std::int32_t record_number) {
  return "Schriftfelddatei = " + path + ", Datensatz " + std::to_string(record_number) +
         " kann nicht gelesen werden (Abbruch)";
}

std::string WriteMessage(const std::string& id, const std::string& sheet_name, bool stops) {
  return "Wert für " + id + " auf Blatt = " + sheet_name + " kann nicht geschrieben werden" +
         (stops ? " (Abbruch)" : "");
}

std::string KeptValuesMessage(const std::string& id, const std::string& sheet_name,
                              const std::vector<std::string>& not_kept, bool stops) {
  std::string names;
  for (const std::string& name : not_kept) names += (names.empty() ? "" : ", ") + name;
  return "Text für " + id + " auf Blatt = " + sheet_name + " geschrieben, nicht beibehalten: " + names +
         (stops ? " (Abbruch)" : "");
}

std::string ConnectionLostMessage(std::int32_t applied) {
  const std::string records = applied == 0   ? "kein Datensatz"
                              : applied == 1 ? "1 Datensatz"
                                             : std::to_string(applied) + " Datensätze";
  return "Verbindung zu Solid Edge verloren, " + records + " übernommen (Abbruch)";
}

namespace {

// A record whose write failed, for the message of the next check.
struct Unwritten {
  TitleBlockRecord record;
  std::vector<std::string> not_kept;  // empty when the text itself was not written

  std::string Text(bool stops) const {
    return not_kept.empty() ? WriteMessage(record.id, record.sheet_name, stops)
                            : KeptValuesMessage(record.id, record.sheet_name, not_kept, stops);
  }
};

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

// Gives the values a text box did not keep although its text was written.
std::vector<std::string> ApplyRecord(ErrorState& errors, const Object& sheet, TitleBlockRecord& record) {
  switch (record.type) {
    case TypeTextBox: {
      TextBoxUpdate update = UpdateTextBox(errors, sheet, record.id, record.value);
      if (update.text_written) return std::move(update.not_kept);
      break;
    }
    case TypeSingleText: ApplySingleText(errors, sheet, record); break;
    case TypeTripleText: ApplyTripleText(errors, sheet, record); break;
  }
  return {};
}

}  // namespace

void RunImport(ErrorState& errors, Platform& platform, const DrawingConnection& connection) {
  if (errors.connection_lost()) {
    errors.clear();
    platform.ShowMessage(ConnectionLostMessage(0));
    return;
  }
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
  std::int32_t record_count = -1;
  std::string scratch;
  while (errors.test([&] { return !file.AtEnd(); })) {
    errors.step([&] { file.ReadTextFields(scratch, scratch, scratch, scratch); });
    errors.step([&] { record_count = CheckedAdd(record_count, 1); });
  }
  errors.step([&] { file.Close(); });
  if (record_count == 0) return;

  ProgressView progress(errors, platform);
  progress.Start(record_count);
  std::int32_t done = 0;

  errors.step([&] { file.Open(path); });
  if (errors.failed()) {  // C2
    errors.clear();
    platform.ShowMessage(OpenMessage(path));
    return;
  }
  TitleBlockRecord record;
  std::string header_type;
  // What the next sheet check reports instead of a missing sheet: a read
  // failure (the first one since the last check), or a write that failed.
  std::optional<std::string> unread;
  std::optional<Unwritten> unwritten;
  if (!errors.step([&] { file.ReadTextFields(record.id, header_type, record.sheet_name, record.value); }))
    unread = HeaderMessage(path);
  // Every record before this one has been applied or passed over: a failed
  // write stops the run at the next record.
  const auto stop_when_connection_lost = [&] {
    if (!errors.connection_lost()) return false;
    errors.clear();
    platform.ShowMessage(ConnectionLostMessage(done - 1));
    errors.step([&] { file.Close(); });
    return true;
  };

  while (errors.test([&] { return !file.AtEnd(); })) {
    const bool read = errors.step([&] { file.ReadRecord(record); });
    errors.step([&] { done = CheckedAdd(done, 1); });
    if (!read && !unread) unread = RecordMessage(path, done);
    progress.Advance(done, record_count, record.id);
    Object sheet;
    errors.step([&] { sheet = LookUpSheet(connection.document, record.sheet_name); });
    if (stop_when_connection_lost()) return;
    if (errors.failed() || !sheet) {  // C3
      errors.clear();
      platform.ShowMessage(unwritten ? unwritten->Text(true) : unread ? *unread : SheetMessage(record.sheet_name));
      errors.step([&] { file.Close(); });
      return;
    }
    std::vector<std::string> not_kept = ApplyRecord(errors, sheet, record);
    if (stop_when_connection_lost()) return;
    if (errors.failed()) unwritten = Unwritten{record, std::move(not_kept)};
  }
  errors.step([&] { file.Close(); });
  if (unwritten) {
    errors.clear();
    platform.ShowMessage(unwritten->Text(false));
  }
  progress.Hide();
  progress.Close();
}

}  // namespace pranmor
