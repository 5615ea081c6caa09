#include "import/import_run.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "common/automation/cad_model.h"
#include "common/run/item_kind.h"
#include "common/run/progress_view.h"
#include "common/titleblock/titleblock_file.h"
#include "import/record_write.h"

namespace titleblock {

namespace pranmor {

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

  ExitCode Code() const { return what == What::UnreadableLine ? ExitCode::LineNotRead : ExitCode::ValueNotWritten; }
};

class ImportRun {
 public:
  ImportRun(ErrorState& errors, Platform& platform, const DrawingConnection& connection)
      : errors_(errors),
        platform_(platform),
        record_write_(errors, connection.document),
        path_(connection.title_block_path),
        file_(platform.Files()),
        progress_(errors, platform) {}

  ExitCode Run() {
    if (StoppedBeforeTheFile()) return end_;
    if (!OpenFile()) return end_;
    CountRecords();
    if (record_count_ == 0 && !errors_.failed()) return end_;  // the header alone: nothing to apply
    StartWindow();
    if (!OpenFileAgain()) return end_;
    ReadHeader();
    while (errors_.test([&] { return !file_.AtEnd(); }))
      if (!ApplyNextRecord()) return end_;
    CloseFile();
    ReportUnwritten();
    progress_.Hide();
    progress_.Close();
    ReportPassedOver();
    return end_;
  }

 private:
  // Without a connection, without an answer, or without a path to a
  // title-block file, no file is read.
  bool StoppedBeforeTheFile() {
    if (!errors_.stopped() && path_) return false;
    errors_.clear();
    platform_.ShowMessage(errors_.stopped() ? StopByCadApplicationText(0) : std::string{kNoPathMessage});
    end_ = errors_.stopped() ? StopByCadApplicationCode() : ExitCode::FileNotOpened;
    return true;
  }

  // The open check of either pass: it also stops at anything pending since
  // the last check, naming a record that could not be read.
  bool OpenFile() {
    errors_.step([&] { file_.Open(*path_); });
    return CheckOpened();
  }

  // A workbook saved under the file's name is named as such, and so is a
  // file that is no text at all.
  bool CheckOpened() {
    if (!errors_.failed()) return true;
    const bool refused = errors_.number() == errors::kInvalidFileFormat;
    errors_.clear();
    if (refused && file_.OpenedNoText()) {
      platform_.ShowMessage(StopText(NoTextMessage(*path_)));
      end_ = StopCode(ExitCode::NotText);
    } else {
      platform_.ShowMessage(
          StopText(refused ? WorkbookMessage(*path_, WorkbookName(file_.OpenedWorkbook())) : OpenMessage(*path_)));
      end_ = StopCode(refused ? ExitCode::Workbook : ExitCode::FileNotOpened);
    }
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
      end_ = ExitCode::FileChanged;
      CloseFile();
      return false;
    }
    return CheckOpened();
  }

  // The counting pass reads each record as the applying pass will, so that a
  // record that cannot be read stops the run before anything is applied, and
  // finds the items that more than one record names. It counts every line it
  // reads, the header's too, from -1, or from 0 for a file that begins with a
  // record. A file of zero bytes has neither: its count stays -1, a total the
  // window is started with all the same, a bar whose maximum lies below its
  // minimum, before the run finds nothing to apply.
  void CountRecords() {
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
      if (read && !header && ItemKindOf(scratch_record.type)) ++records_of_item_[KeyOf(scratch_record)];
      header = false;
      errors_.step([&] { record_count_ = CheckedAdd(record_count_, 1); });
    }
    // Kept for the comparison with the second reading; the file is held
    // twice only while that reading compares.
    errors_.step([&] { counted_text_ = file_.CloseTakingText(); });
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

  // Gives false when the run stops at this record. Records applied and
  // records whose items held their values already count alike as applied.
  bool ApplyNextRecord() {
    if (!errors_.step([&] { file_.ReadRecord(record_); })) NoteUnreadable();
    errors_.step([&] { done_ = CheckedAdd(done_, 1); });
    progress_.Advance(done_, record_count_, record_.id);
    RecordWritten written = record_write_.Write(
        record_, {.one_of_several = NamesAnItemOfOtherRecords(), .value_as_written = file_.ValueWrittenAsText()});
    switch (written.end) {
      case RecordWritten::End::Applied:
      case RecordWritten::End::Unchanged:
        ++applied_;  // never more than done_, which has passed its overflow test
        return true;
      case RecordWritten::End::PassedOver:
        PassOver(written.why, std::move(written.kept_text));
        return true;
      case RecordWritten::End::NotWritten:
        Note({.what = Pending::What::UnwrittenRecord,
              .id = record_.id,
              .sheet_name = record_.sheet_name,
              .not_kept = std::move(written.not_kept)});
        return true;
      case RecordWritten::End::SheetMissing:
      case RecordWritten::End::HeldBack:
        StopAtTheSheetCheck();
        return false;
      case RecordWritten::End::Stop:
        write_unanswered_ = written.write_may_arrive;
        partly_written_ = written.partly_written;
        break;
    }
    StoppedByCadApplication();
    return false;
  }

  // The sheet check stops the run at a sheet the drawing lacks, or at
  // anything pending since the last check, which a failed write leaves for
  // the next record.
  void StopAtTheSheetCheck() {
    errors_.clear();
    platform_.ShowMessage(StopText(SheetMessage(record_.sheet_name)));
    end_ = StopCode(ExitCode::SheetMissing);
    CloseFile();
  }

  bool NamesAnItemOfOtherRecords() const {
    const auto counted = records_of_item_.find(KeyOf(record_));
    return counted != records_of_item_.end() && counted->second > 1;
  }

  // `kept_text`: the item's text, where it keeps it against a value converted.
  void PassOver(PassedOver::Why why, std::string kept_text) {
    ++passed_over_count_;  // never more than done_, like applied_
    if (passed_over_.size() >= kPassedOverNamed) return;
    PassedOver passed{.why = why, .line = file_.RecordLine(), .id = record_.id, .sheet_name = record_.sheet_name};
    if (why == PassedOver::Why::Converted) {
      passed.drawing_text = std::move(kept_text);
      passed.file_text = record_.value;
    }
    passed_over_.push_back(std::move(passed));
  }

  // A lost connection or an application that gave no answer. The records
  // applied are counted as they are applied: records passed over, and one
  // whose write failed, are not among them.
  bool StoppedByCadApplication() {
    if (!errors_.stopped()) return false;
    errors_.clear();
    platform_.ShowMessage(StopByCadApplicationText(applied_));
    end_ = StopByCadApplicationCode();
    CloseFile();
    return true;
  }

  std::string StopByCadApplicationText(std::int32_t applied) const {
    if (errors_.cancelled()) return CancelledMessage(applied);
    if (!errors_.no_answer()) return ConnectionLostMessage(applied);
    if (write_unanswered_) return NoAnswerInWriteMessage(applied, record_.id, record_.sheet_name);
    if (partly_written_) return NoAnswerInPartlyWrittenMessage(applied, record_.id, record_.sheet_name);
    return NoAnswerMessage(applied);
  }

  ExitCode StopByCadApplicationCode() const {
    return errors_.cancelled()   ? ExitCode::Cancelled
           : errors_.no_answer() ? ExitCode::NoAnswer
                                 : ExitCode::ConnectionLost;
  }

  // After the last record, a value that was not written is still reported.
  void ReportUnwritten() {
    if (pending_.what != Pending::What::UnwrittenRecord) return;
    errors_.clear();
    platform_.ShowMessage(pending_.Text(*path_, false));
    end_ = ExitCode::Incomplete;
  }

  void ReportPassedOver() {
    if (passed_over_count_ == 0) return;
    platform_.ShowMessage(PassedOverMessage(passed_over_count_, record_count_, applied_ > 0, passed_over_));
    end_ = ExitCode::Incomplete;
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

  // And the exit code of that message.
  ExitCode StopCode(ExitCode own) const { return pending_.what == Pending::What::Nothing ? own : pending_.Code(); }

  ErrorState& errors_;
  Platform& platform_;
  RecordWriter record_write_;
  const std::optional<std::string>& path_;
  TitleBlockReader file_;
  ProgressView progress_;
  ExitCode end_ = ExitCode::Done;   // of the last message shown
  std::int32_t record_count_ = -1;  // the header counted off in advance (CountRecords)
  std::int32_t done_ = 0;
  std::int32_t applied_ = 0;
  TitleBlockRecord record_;  // carried over from one record to the next
  Pending pending_;
  bool write_unanswered_ = false;           // a write into the record's item that Solid Edge did not answer
  bool partly_written_ = false;             // the record's item holds some of its writes, not all
  std::string counted_text_;                // the file as the counting pass read it
  std::map<ItemKey, int> records_of_item_;  // from the counting pass
  std::int32_t passed_over_count_ = 0;
  std::vector<PassedOver> passed_over_;  // the first few, for the message
};

}  // namespace

ExitCode RunImport(ErrorState& errors, Platform& platform, const DrawingConnection& connection) {
  return ImportRun{errors, platform, connection}.Run();
}

}  // namespace pranmor

}  // namespace titleblock
