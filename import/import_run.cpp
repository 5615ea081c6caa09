#include "import/import_run.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "common/cad_model.h"
#include "common/progress_view.h"
#include "common/titleblock_file.h"
#include "import/item_update.h"
#include "import/sheet_lookup.h"

namespace titleblock {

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

std::string KeptValuesMessage(const std::string& id, const std::string& sheet_name,
                              const std::vector<std::string>& not_kept, bool stops) {
  std::string names;
  for (const std::string& name : not_kept) names += (names.empty() ? "" : ", ") + name;
  return "Text für " + id + " auf Blatt = " + sheet_name + " geschrieben, nicht beibehalten: " + names +
         (stops ? " (Abbruch)" : "");
}

namespace {

std::string RecordCount(std::int32_t count) {
  return count == 0 ? "kein Datensatz" : count == 1 ? "1 Datensatz" : std::to_string(count) + " Datensätze";
}

std::string RecordsApplied(std::int32_t applied) { return RecordCount(applied) + " übernommen (Abbruch)"; }

}  // namespace

std::string ConnectionLostMessage(std::int32_t applied) {
  return "Verbindung zu Solid Edge verloren, " + RecordsApplied(applied);
}

std::string NoAnswerMessage(std::int32_t applied) { return "Solid Edge antwortet nicht, " + RecordsApplied(applied); }

std::string NoAnswerInWriteMessage(std::int32_t applied, const std::string& id, const std::string& sheet_name) {
  return NoAnswerMessage(applied) + ", Wert für " + id + " auf Blatt = " + sheet_name +
         " kommt vielleicht noch an: bitte prüfen";
}

std::string ChangedFileMessage(const std::string& path) {
  // Nothing of a changed file is applied.
  return "Schriftfelddatei = " + path + " wurde während des Lesens geändert, " + RecordsApplied(0);
}

namespace {

constexpr std::size_t kPassedOverNamed = 5;

std::string Described(const PassedOver& record) {
  std::string why;
  switch (record.why) {
    case PassedOver::Why::IdNotOnSheet:
      why = "ID nicht auf dem Blatt";
      break;
    case PassedOver::Why::UnknownType:
      why = "unbekannter Typ";
      break;
    case PassedOver::Why::TripleWithoutSeparators:
      why = "Dreifachtext ohne zwei @@";
      break;
    case PassedOver::Why::DuplicateId:
      why = "doppelte ID";
      break;
  }
  // An unnamed item's record has an empty ID, shown as the file holds it.
  const std::string id = record.id.empty() ? "\"\"" : record.id;
  return id + " auf Blatt = " + record.sheet_name + " (Zeile " + std::to_string(record.line) + ", " + why + ")";
}

}  // namespace

std::string PassedOverMessage(std::int32_t count, const std::vector<PassedOver>& first) {
  std::string message = "Schriftfelddatei übernommen, aber " + RecordCount(count) + " übergangen: ";
  for (std::size_t at = 0; at < first.size() && at < kPassedOverNamed; ++at)
    message += (at > 0 ? ", " : "") + Described(first[at]);
  if (count > static_cast<std::int32_t>(kPassedOverNamed)) message += ", …";
  return message;
}

namespace {

// A failure that the next check names in place of its own message. Each one
// noted stops the run at the next check, so the first one is the one named.
struct Pending {
  enum class What { Nothing, UnreadableLine, UnwrittenRecord };
  What what = What::Nothing;
  std::int32_t line = 0;  // of the file, for a record that could not be read
  std::string id{};
  std::string sheet_name{};
  std::vector<std::string> not_kept{};  // empty when the text itself was not written

  std::string Text(const std::string& path, bool stops) const {
    switch (what) {
      case What::Nothing:
        break;
      case What::UnreadableLine:
        return LineMessage(path, line);
      case What::UnwrittenRecord:
        return not_kept.empty() ? WriteMessage(id, sheet_name, stops)
                                : KeptValuesMessage(id, sheet_name, not_kept, stops);
    }
    return {};
  }
};

// The item of the record being applied, which notes a write into it (or
// into an object it gives, such as a text box's format) under way, and
// leaves it noted when the run gave up waiting for the write's answer: the
// application may still carry it out. A write turned away until the wait
// ran out is not carried out.
class WatchedItem final : public Dispatch {
 public:
  WatchedItem(Object item, bool& writing) : item_(std::move(item)), writing_(writing) {}

  Value Get(MemberId member) override { return Watched(item_->Get(member)); }
  Value Get(MemberId member, Value& argument, PassBy pass) override {
    return Watched(item_->Get(member, argument, pass));
  }
  void Put(MemberId member, Value& value, PassBy pass) override {
    writing_ = true;
    try {
      item_->Put(member, value, pass);
    } catch (const Failure& failure) {
      writing_ = failure.number == hresults::kCallCanceled;
      throw;
    }
    writing_ = false;
  }
  Value Call(std::string_view name) override { return Watched(item_->Call(name)); }
  Value Call(std::string_view name, Value& argument, PassBy pass) override {
    return Watched(item_->Call(name, argument, pass));
  }
  std::unique_ptr<ElementSource> Enumerate() override { return item_->Enumerate(); }
  Object As(const Role& role) override { return Watched(item_->As(role)); }

 private:
  Object Watched(Object object) const {
    return object ? Object{std::make_shared<WatchedItem>(std::move(object), writing_)} : object;
  }
  Value Watched(const Value& value) const {
    const Object* object = std::get_if<Object>(&value.storage());
    return object ? Value{Watched(*object)} : value;
  }

  Object item_;
  bool& writing_;
};

// The sheet's collection of the items of a record's type.
std::optional<MemberId> CollectionOf(std::int32_t type) {
  switch (type) {
    case TypeTextBox:
      return members::kTextBoxes;
    case TypeSingleText:
      return members::kSingleTexts;
    case TypeTripleText:
      return members::kTripleTexts;
  }
  return std::nullopt;
}

bool KnownType(std::int32_t type) { return type == TypeTextBox || type == TypeSingleText || type == TypeTripleText; }

// Records of one kind, sheet and ID name one item: where the file holds
// several, the drawing may hold as many items of that name (two unnamed
// text boxes, say), which a lookup by ID cannot tell apart.
using ItemKey = std::tuple<std::int32_t, std::string, std::string>;

ItemKey KeyOf(const TitleBlockRecord& record) { return {record.type, record.sheet_name, record.id}; }

class ImportRun {
 public:
  ImportRun(ErrorState& errors, Platform& platform, const DrawingConnection& connection)
      : errors_(errors),
        platform_(platform),
        sheets_(connection.document),
        path_(connection.title_block_path),
        file_(platform.Files()),
        progress_(errors, platform) {}

  void Run() {
    if (StoppedBeforeTheFile()) return;
    if (!OpenFile()) return;
    CountRecords();
    if (record_count_ == 0 && !errors_.failed()) return;  // the header alone: nothing to apply
    StartWindow();
    if (!OpenFileAgain()) return;
    ReadHeader();
    while (errors_.test([&] { return !file_.AtEnd(); }))
      if (!ApplyNextRecord()) return;
    CloseFile();
    ReportUnwritten();
    progress_.Hide();
    progress_.Close();
    ReportPassedOver();
  }

 private:
  // Without a connection, without an answer, or without a path to a
  // title-block file, no file is read.
  bool StoppedBeforeTheFile() {
    if (!errors_.stopped() && path_) return false;
    errors_.clear();
    platform_.ShowMessage(errors_.stopped() ? StopByCadApplicationText(0) : std::string{kNoPathMessage});
    return true;
  }

  // The open check of either pass: it also stops at anything pending since
  // the last check, naming a record that could not be read.
  bool OpenFile() {
    errors_.step([&] { file_.Open(*path_); });
    return CheckOpened();
  }

  bool CheckOpened() {
    if (!errors_.failed()) return true;
    errors_.clear();
    platform_.ShowMessage(StopText(OpenMessage(*path_)));
    return false;
  }

  // The applying pass reads the file anew. A file saved again since the
  // counting pass (by a spreadsheet program, say) is not the one counted, and
  // what the count found in it, a line it could not read included, no longer
  // holds: such a file stops the run before anything is applied. Its whole
  // text is compared, as a spreadsheet may save a file of the same size
  // within the same second.
  bool OpenFileAgain() {
    const bool opened = errors_.step([&] { file_.Open(*path_); });
    if (opened && file_.OpenedText() != counted_text_) {
      errors_.clear();
      platform_.ShowMessage(ChangedFileMessage(*path_));
      CloseFile();
      return false;
    }
    return CheckOpened();
  }

  // The counting pass reads each record as the applying pass will, so that a
  // record that cannot be read stops the run before anything is applied, and
  // finds the items that more than one record names.
  void CountRecords() {
    counted_text_ = file_.OpenedText();
    std::string scratch;
    TitleBlockRecord scratch_record;
    bool header = file_.AtHeader();
    if (!header && !file_.AtEnd()) record_count_ = 0;  // no header line to count off
    while (errors_.test([&] { return !file_.AtEnd(); })) {
      const bool read = errors_.step([&] {
        if (header)
          file_.ReadTextFields(scratch, scratch, scratch, scratch);
        else
          file_.ReadRecord(scratch_record);
      });
      if (!read) NoteUnreadable();
      if (read && !header && KnownType(scratch_record.type)) ++records_of_item_[KeyOf(scratch_record)];
      header = false;
      errors_.step([&] { record_count_ = CheckedAdd(record_count_, 1); });
    }
    CloseFile();
  }

  void StartWindow() {
    progress_.Start(record_count_);
    done_ = 0;
  }

  // The header's second field goes into a text of its own: the type code holds numbers only.
  void ReadHeader() {
    if (!file_.AtHeader()) return;  // the file begins with a record
    std::string header_type;
    if (!errors_.step([&] { file_.ReadTextFields(record_.id, header_type, record_.sheet_name, record_.value); }))
      NoteUnreadable();
  }

  // Gives false when the run stops at this record.
  bool ApplyNextRecord() {
    if (!errors_.step([&] { file_.ReadRecord(record_); })) NoteUnreadable();
    errors_.step([&] { done_ = CheckedAdd(done_, 1); });
    progress_.Advance(done_, record_count_, record_.id);
    if (!FindSheet()) return false;
    if (!ApplyByType()) {  // an object kept from an earlier record failed: once more, on the sheet looked up afresh
      if (!FindSheet()) return false;
      ApplyByType();
    }
    return !StoppedByCadApplication();
  }

  // The record's sheet, kept from the record before when that named the same
  // one; gives false when the run stops here.
  bool FindSheet() {
    Object sheet;
    errors_.call([&] { sheet = sheets_.Find(record_.sheet_name); });
    return !StoppedByCadApplication() && CheckSheet(sheet);
  }

  // The sheet check: a sheet the drawing lacks, or anything pending since the
  // last check, which a failed write leaves for the next record.
  bool CheckSheet(const Object& sheet) {
    if (!errors_.failed() && sheet) return true;
    errors_.clear();
    platform_.ShowMessage(StopText(SheetMessage(record_.sheet_name)));
    CloseFile();
    return false;
  }

  // Gives false, having written nothing, when the item's lookup met a
  // failure on an object kept from an earlier record. A record is applied
  // when its item holds its value already or every write it makes succeeds.
  // One that names no item it could be written into is passed over and
  // noted for the end; a value that was not written stays pending for the
  // next check.
  bool ApplyByType() {
    std::optional<PassedOver::Why> passed_over;
    std::vector<std::string> not_kept;
    const std::optional<MemberId> collection = CollectionOf(record_.type);
    if (NamesAnItemOfOtherRecords()) {
      passed_over = PassedOver::Why::DuplicateId;
    } else if (!collection) {
      passed_over = PassedOver::Why::UnknownType;
    } else {
      const FoundItem found = sheets_.Item(errors_, *collection, record_.id);
      if (found.look_up_again) return false;
      write_unanswered_ = false;
      passed_over = found.item
                        ? ApplyToItem(Object{std::make_shared<WatchedItem>(found.item, write_unanswered_)}, not_kept)
                        : PassedOver::Why::IdNotOnSheet;
    }
    if (passed_over) {
      PassOver(*passed_over);
    } else if (errors_.failed()) {
      Note({.what = Pending::What::UnwrittenRecord,
            .id = record_.id,
            .sheet_name = record_.sheet_name,
            .not_kept = std::move(not_kept)});
    } else {
      ++applied_;  // never more than done_, which has passed its overflow test
    }
    return true;
  }

  // `not_kept` receives the values a text box did not keep although its text was written.
  std::optional<PassedOver::Why> ApplyToItem(const Object& item, std::vector<std::string>& not_kept) {
    switch (record_.type) {
      case TypeTextBox: {
        std::optional<TextBoxUpdate> update = UpdateChangedTextBox(errors_, item, record_.value);
        if (!update) return PassedOver::Why::IdNotOnSheet;
        if (update->text_written) not_kept = std::move(update->not_kept);
        return std::nullopt;
      }
      case TypeSingleText:
        if (!UpdateSingleText(errors_, item, record_.value)) return PassedOver::Why::IdNotOnSheet;
        return std::nullopt;
      default:
        return ApplyTripleText(item);
    }
  }

  // The first part takes the record's value's place; a value without two
  // separators writes nothing.
  std::optional<PassedOver::Why> ApplyTripleText(const Object& item) {
    std::array<std::string, 3> parts;
    if (!DecodeTripleValue(record_.value, record_.value, parts[1], parts[2]))
      return PassedOver::Why::TripleWithoutSeparators;
    parts[0] = record_.value;
    if (!UpdateTripleText(errors_, item, parts)) return PassedOver::Why::IdNotOnSheet;
    return std::nullopt;
  }

  bool NamesAnItemOfOtherRecords() const {
    const auto counted = records_of_item_.find(KeyOf(record_));
    return counted != records_of_item_.end() && counted->second > 1;
  }

  void PassOver(PassedOver::Why why) {
    ++passed_over_count_;  // never more than done_, like applied_
    if (passed_over_.size() < kPassedOverNamed)
      passed_over_.push_back(
          {.why = why, .line = file_.RecordLine(), .id = record_.id, .sheet_name = record_.sheet_name});
  }

  // A lost connection or an application that gave no answer. The records
  // applied are counted as they are applied: records passed over, and one
  // whose write failed, are not among them.
  bool StoppedByCadApplication() {
    if (!errors_.stopped()) return false;
    errors_.clear();
    platform_.ShowMessage(StopByCadApplicationText(applied_));
    CloseFile();
    return true;
  }

  std::string StopByCadApplicationText(std::int32_t applied) const {
    if (!errors_.no_answer()) return ConnectionLostMessage(applied);
    return write_unanswered_ ? NoAnswerInWriteMessage(applied, record_.id, record_.sheet_name)
                             : NoAnswerMessage(applied);
  }

  // After the last record, a value that was not written is still reported.
  void ReportUnwritten() {
    if (pending_.what != Pending::What::UnwrittenRecord) return;
    errors_.clear();
    platform_.ShowMessage(pending_.Text(*path_, false));
  }

  void ReportPassedOver() {
    if (passed_over_count_ > 0) platform_.ShowMessage(PassedOverMessage(passed_over_count_, passed_over_));
  }

  void CloseFile() {
    errors_.step([&] { file_.Close(); });
  }

  void NoteUnreadable() { Note({.what = Pending::What::UnreadableLine, .line = file_.RecordLine()}); }

  void Note(Pending pending) {
    if (pending_.what == Pending::What::Nothing) pending_ = std::move(pending);
  }

  // A check that stops the run names what is pending, else gives its own message.
  std::string StopText(std::string own) const {
    return pending_.what == Pending::What::Nothing ? std::move(own) : pending_.Text(*path_, true);
  }

  ErrorState& errors_;
  Platform& platform_;
  SheetLookup sheets_;
  const std::optional<std::string>& path_;
  TitleBlockReader file_;
  ProgressView progress_;
  std::int32_t record_count_ = -1;  // -1 for a file of zero bytes: the header is not there to count
  std::int32_t done_ = 0;
  std::int32_t applied_ = 0;
  TitleBlockRecord record_;  // carried over from one record to the next
  Pending pending_;
  bool write_unanswered_ = false;           // a write into the record's item that Solid Edge did not answer
  std::string counted_text_;                // the file as the counting pass read it
  std::map<ItemKey, int> records_of_item_;  // from the counting pass
  std::int32_t passed_over_count_ = 0;
  std::vector<PassedOver> passed_over_;  // the first few, for the message
};

}  // namespace

void RunImport(ErrorState& errors, Platform& platform, const DrawingConnection& connection) {
  ImportRun{errors, platform, connection}.Run();
}

}  // namespace pranmor

}  // namespace titleblock
