#include "export/export_messages.h"

#include <cstddef>
#include <string>
#include <vector>

#include "common/files/temporary_name.h"

namespace titleblock {

namespace zelvik {

namespace {

constexpr std::size_t kLeftOutNamed = 5;

std::string Described(const LeftOut& part) {
  switch (part.what) {
    case LeftOut::What::Item:
      return part.id + " auf Blatt = " + part.sheet_name;
    case LeftOut::What::ItemWithoutId:
      return "ein Eintrag ohne lesbare ID auf Blatt = " + part.sheet_name;
    case LeftOut::What::SheetWithoutName:
      return "alle Einträge auf Blatt Nr. " + std::to_string(part.sheet_number) + " (Name nicht lesbar)";
    case LeftOut::What::RestOfSheet:
      return "weitere Einträge auf Blatt = " + part.sheet_name;
    case LeftOut::What::RestOfSheets:
      return "weitere Blätter";
  }
  return {};
}

}  // namespace

std::string NewFileKeptMessage(const std::string& kept, const std::string& path) {
  return std::string{kCannotWriteMessage} + ", die neue Datei liegt unter " + kept + ": bitte in " +
         std::string{FileNameOf(path)} + " umbenennen";
}

std::string KeptFileMessage(const std::string& kept_path, std::int64_t values) {
  const std::string how_many = values == 1 ? std::string{"1 Wert, der nicht in der Zeichnung steht"}
                                           : std::to_string(values) + " Werte, die nicht in der Zeichnung stehen";
  return "Ergebnisdatei geschrieben. Die bisherige Schriftfelddatei enthielt " + how_many +
         " (mit pranmor noch nicht übernommen?), und ist aufbewahrt als " + kept_path;
}

std::string KeptWorkbookMessage(const std::string& path, const std::string& kind) {
  return "Schriftfelddatei = " + path + " ist " + kind +
         ", keine CSV-Datei, und wird nicht überschrieben: bitte als CSV unter demselben Namen speichern und mit "
         "pranmor übernehmen, oder umbenennen";
}

std::string LeftOutMessage(std::int32_t missing, const std::vector<LeftOut>& left_out) {
  // No number when the counts find none missing though an enumeration was
  // cut short: it may have ended after its last element, or before others.
  const std::string how_many = missing == 0   ? std::string{"möglicherweise fehlen Einträge"}
                               : missing == 1 ? std::string{"1 Eintrag fehlt"}
                                              : std::to_string(missing) + " Einträge fehlen";
  std::string message = "Ergebnisdatei geschrieben, aber " + how_many + ": ";
  for (std::size_t at = 0; at < left_out.size() && at < kLeftOutNamed; ++at)
    message += (at > 0 ? ", " : "") + Described(left_out[at]);
  if (left_out.size() > kLeftOutNamed) message += ", …";
  return message;
}

}  // namespace zelvik

}  // namespace titleblock
