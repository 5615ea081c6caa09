#include "common/titleblock/workbook.h"

#include <cctype>
#include <string>

#include "common/base/unicode.h"
#include "common/titleblock/record_syntax.h"

namespace titleblock {

namespace {

bool StartsWithTag(std::string_view text, std::string_view tag) {
  if (text.size() < tag.size()) return false;
  for (std::size_t i = 0; i < tag.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != tag[i]) return false;
  return true;
}

}  // namespace

// An Excel 97-2003 workbook is a compound file; .xlsx and .ods are zip
// archives, the OpenDocument one naming its kind in its first entry; Excel's
// and Calc's web pages are HTML, in UTF-8 or UTF-16.
Workbook WorkbookOf(std::string_view bytes) {
  constexpr std::string_view kCompoundFile = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
  constexpr std::string_view kZip = "PK\x03\x04";
  if (bytes.starts_with(kCompoundFile)) return Workbook::Excel97;
  if (bytes.starts_with(kZip))
    return bytes.substr(0, 200).find("opendocument") != std::string_view::npos ? Workbook::OpenDocument
                                                                               : Workbook::OfficeOpenXml;
  std::string text{bytes.substr(0, 1024)};
  if (text.starts_with(kByteOrderMark)) text.erase(0, kByteOrderMark.size());
  if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) {
    const bool big_endian = text[0] == '\xFE';
    text = Utf8FromUtf16(std::string_view{text}.substr(2, (text.size() - 2) & ~std::size_t{1}), big_endian);
  }
  const std::size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return Workbook::None;
  const std::string_view head = std::string_view{text}.substr(start);
  for (const std::string_view tag : {"<!doctype html", "<html", "<table", "<head", "<body", "<meta"})
    if (StartsWithTag(head, tag)) return Workbook::Html;
  if (StartsWithTag(head, "<?xml") && text.find("<html") != std::string::npos) return Workbook::Html;
  return Workbook::None;
}

std::string WorkbookName(Workbook workbook) {
  switch (workbook) {
    case Workbook::Excel97:
      return "eine Excel-Arbeitsmappe (Excel 97-2003)";
    case Workbook::OfficeOpenXml:
      return "eine Excel-Arbeitsmappe (.xlsx)";
    case Workbook::OpenDocument:
      return "eine OpenDocument-Tabelle (.ods)";
    case Workbook::Html:
      return "eine HTML-Tabelle (Webseite)";
    case Workbook::None:
      break;
  }
  return "keine Textdatei";
}

}  // namespace titleblock
