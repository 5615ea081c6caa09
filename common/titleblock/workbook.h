#pragma once

#include <string_view>

namespace titleblock {

// A spreadsheet program's own file, saved at the title-block file's path in
// place of text: what its first bytes show it to be.
enum class Workbook { None, Excel97, OfficeOpenXml, OpenDocument, Html };

Workbook WorkbookOf(std::string_view bytes);

// The workbook as both programs' messages name it ("eine Excel-Arbeitsmappe (.xlsx)").
std::string WorkbookName(Workbook workbook);

}  // namespace titleblock
