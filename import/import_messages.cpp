#include "import/import_messages.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace titleblock {

namespace pranmor {

std::string OpenMessage(const std::string& path) {
  return "Schriftfelddatei = " + path + " kann nicht geöffnet werden.";
}

std::string WorkbookMessage(const std::string& path, const std::string& kind) {
  return "Schriftfelddatei = " + path + " ist " + kind +
         ", keine CSV-Datei: bitte als CSV unter demselben Namen speichern";
}

std::string NoTextMessage(const std::string& path) {
  return "Schriftfelddatei = " + path +
         " ist keine Textdatei (sie enthält Null-Bytes): bitte als CSV unter demselben Namen speichern oder mit "
         "zelvik neu schreiben";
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

std::string CancelledMessage(std::int32_t applied) { return "Abgebrochen, " + RecordCount(applied) + " übernommen"; }

std::string NoAnswerInPartlyWrittenMessage(std::int32_t applied, const std::string& id, const std::string& sheet_name) {
  return NoAnswerMessage(applied) + ", Wert für " + id + " auf Blatt = " + sheet_name +
         " nur teilweise geschrieben: bitte prüfen";
}

std::string NoAnswerInWriteMessage(std::int32_t applied, const std::string& id, const std::string& sheet_name) {
  return NoAnswerMessage(applied) + ", Wert für " + id + " auf Blatt = " + sheet_name +
         " kommt vielleicht noch an: bitte prüfen";
}

std::string ChangedFileMessage(const std::string& path) {
  // Nothing of a changed file is applied.
  return "Schriftfelddatei = " + path + " wurde während des Lesens geändert, " + RecordsApplied(0);
}

namespace {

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
    case PassedOver::Why::Converted:
      why = "in der Zeichnung „" + record.drawing_text + "“, in der Datei „" + record.file_text +
            "“: von der Tabellenkalkulation umgewandelt?";
      break;
  }
  // An unnamed item's record has an empty ID, shown as the file holds it.
  const std::string id = record.id.empty() ? "\"\"" : record.id;
  return id + " auf Blatt = " + record.sheet_name + " (Zeile " + std::to_string(record.line) + ", " + why + ")";
}

}  // namespace

std::string PassedOverMessage(std::int32_t count, std::int32_t records, bool applied,
                              const std::vector<PassedOver>& first) {
  const std::string of_records =
      std::to_string(count) + " von " + (records == 1 ? "1 Datensatz" : std::to_string(records) + " Datensätzen");
  std::string message = (applied ? "Schriftfelddatei übernommen, aber " : "Schriftfelddatei nicht übernommen, ") +
                        of_records + " übergangen: ";
  for (std::size_t at = 0; at < first.size() && at < kPassedOverNamed; ++at)
    message += (at > 0 ? ", " : "") + Described(first[at]);
  if (count > static_cast<std::int32_t>(kPassedOverNamed)) message += ", …";
  return message;
}

}  // namespace pranmor

}  // namespace titleblock
