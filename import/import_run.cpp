#include "import/import_run.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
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

std::string ConnectionLostMessage(std::int32_t applied) {
  const std::string records = applied == 0   ? "kein Datensatz"
                              : applied == 1 ? "1 Datensatz"
                                             : std::to_string(applied) + " Datensätze";
  return "Verbindung zu Solid Edge verloren, " + records + " übernommen (Abbruch)";
}

namespace {

// A failure that the next check names in place of its own message. Each one
// noted stops the run at the next check, so the first one is the one named.
struct Pending {
  enum class What { Nothing, UnreadableLine, UnwrittenRecord };
  What what = What::Nothing;
  std::int32_t line = 0;    // of the file, for a record that could not be read
  std::int32_t record = 0;  // from 1, for a record that was not written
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
    if (!OpenFile()) return;
    ReadHeader();
    while (errors_.test([&] { return !file_.AtEnd(); }))
      if (!ApplyNextRecord()) return;
    CloseFile();
    ReportUnwritten();
    progress_.Hide();
    progress_.Close();
  }

 private:
  // Without a connection, or without a path to a title-block file, no file is read.
  bool StoppedBeforeTheFile() {
    if (!errors_.connection_lost() && path_) return false;
    errors_.clear();
    platform_.ShowMessage(errors_.connection_lost() ? ConnectionLostMessage(0) : std::string{kNoPathMessage});
    return true;
  }

  // The open check of either pass: it also stops at anything pending since
  // the last check, naming a record that could not be read.
  bool OpenFile() {
    errors_.step([&] { file_.Open(*path_); });
    if (!errors_.failed()) return true;
    errors_.clear();
    platform_.ShowMessage(StopText(OpenMessage(*path_)));
    return false;
  }

  // The counting pass reads each record as the applying pass will, so that a
  // record that cannot be read stops the run before anything is applied.
  void CountRecords() {
    std::string scratch;
    TitleBlockRecord scratch_record;
    bool header = true;
    while (errors_.test([&] { return !file_.AtEnd(); })) {
      const bool read = errors_.step([&] {
        if (header)
          file_.ReadTextFields(scratch, scratch, scratch, scratch);
        else
          file_.ReadRecord(scratch_record);
      });
      header = false;
      if (!read) NoteUnreadable();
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
    if (!Dispatch()) {  // an object kept from an earlier record failed: once more, on the sheet looked up afresh
      if (!FindSheet()) return false;
      Dispatch();
    }
    return !StoppedByLostConnection();
  }

  // The record's sheet, kept from the record before when that named the same
  // one; gives false when the run stops here.
  bool FindSheet() {
    Object sheet;
    errors_.step([&] { sheet = sheets_.Find(record_.sheet_name); });
    return !StoppedByLostConnection() && CheckSheet(sheet);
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
  // failure on an object kept from an earlier record. A value that was not
  // written stays pending for the next check.
  bool Dispatch() {
    const std::optional<MemberId> collection = CollectionOf(record_.type);
    if (!collection) return true;  // any other type code: nothing more
    const FoundItem found = sheets_.Item(errors_, *collection, record_.id);
    if (found.look_up_again) return false;
    if (!found.item) return true;
    std::vector<std::string> not_kept;
    switch (record_.type) {
      case TypeTextBox:
        not_kept = ApplyTextBox(found.item);
        break;
      case TypeSingleText:
        UpdateSingleText(errors_, found.item, record_.value);
        break;
      case TypeTripleText:
        ApplyTripleText(found.item);
        break;
    }
    if (errors_.failed())
      Note({.what = Pending::What::UnwrittenRecord,
            .record = done_,
            .id = record_.id,
            .sheet_name = record_.sheet_name,
            .not_kept = std::move(not_kept)});
    return true;
  }

  // Gives the values a text box did not keep although its text was written.
  std::vector<std::string> ApplyTextBox(const Object& text_box) {
    TextBoxUpdate update = UpdateChangedTextBox(errors_, text_box, record_.value);
    if (!update.text_written) return {};
    return std::move(update.not_kept);
  }

  // The first part takes the record's value's place; a value without two
  // separators writes nothing.
  void ApplyTripleText(const Object& item) {
    std::array<std::string, 3> parts;
    if (!DecodeTripleValue(record_.value, record_.value, parts[1], parts[2])) return;
    parts[0] = record_.value;
    UpdateTripleText(errors_, item, parts);
  }

  // Every record before this one has been applied or passed over, but for
  // one whose write failed: that stops the run at the next record, and the
  // records before it are the ones applied.
  bool StoppedByLostConnection() {
    if (!errors_.connection_lost()) return false;
    errors_.clear();
    const std::int32_t stopped_at = pending_.what == Pending::What::UnwrittenRecord ? pending_.record : done_;
    platform_.ShowMessage(ConnectionLostMessage(stopped_at - 1));
    CloseFile();
    return true;
  }

  // After the last record, a value that was not written is still reported.
  void ReportUnwritten() {
    if (pending_.what != Pending::What::UnwrittenRecord) return;
    errors_.clear();
    platform_.ShowMessage(pending_.Text(*path_, false));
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
    return pending_.what == Pending::What::Nothing ? own : pending_.Text(*path_, true);
  }

  ErrorState& errors_;
  Platform& platform_;
  SheetLookup sheets_;
  const std::optional<std::string>& path_;
  TitleBlockReader file_;
  ProgressView progress_;
  std::int32_t record_count_ = -1;  // -1 for a file of zero bytes: the header is not there to count
  std::int32_t done_ = 0;
  TitleBlockRecord record_;  // carried over from one record to the next
  Pending pending_;
};

}  // namespace

void RunImport(ErrorState& errors, Platform& platform, const DrawingConnection& connection) {
  ImportRun{errors, platform, connection}.Run();
}

}  // namespace pranmor

}  // namespace titleblock
