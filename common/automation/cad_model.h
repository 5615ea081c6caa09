// The roles of the CAD application's object model and the member numbers the
// programs use.
#pragma once

#include "common/automation/automation.h"

namespace titleblock {

namespace roles {
inline constexpr Role kCadApplication{"CadApplication", "{DED89DB0-45B6-11CE-B307-0800363A1E02}"};
inline constexpr Role kDrawingDocument{"DrawingDocument", "{016B11FB-CDC0-11CE-A035-08003601E53B}"};
inline constexpr Role kSheetCollection{"SheetCollection", "{9A318380-3398-11CE-956A-08003601DFE5}"};
inline constexpr Role kDrawingSheet{"DrawingSheet", "{FFB20FA0-339B-11CE-956A-08003601DFE5}"};
inline constexpr Role kTextBoxItem{"TextBoxItem", "{429065F0-98D6-11CE-93F4-080036373002}"};
inline constexpr Role kSingleTextItem{"SingleTextItem", "{4A603C12-E750-11CE-BB40-080036776C02}"};
inline constexpr Role kTripleTextItem{"TripleTextItem", "{2EBB2A92-C806-11CE-BB17-080036776C02}"};
inline constexpr Role kTextBoxFormat{"TextBoxFormat", "{02A24700-98E7-11CE-93F4-080036373002}"};
// The three item collections have no interface of their own: they are used untyped.
}  // namespace roles

namespace members {
// CadApplication
constexpr MemberId kActiveDocumentType = 76;  // 32-bit integer; 2 = drawing
constexpr MemberId kActiveDocument = 2;
constexpr std::int32_t kDrawingDocumentType = 2;
// DrawingDocument
constexpr MemberId kFullName = 9;
constexpr MemberId kSheets = 4197;
// SheetCollection
constexpr MemberId kDefaultMember = 0;  // with a sheet name: that sheet
// DrawingSheet
constexpr MemberId kSheetName = 106;
constexpr MemberId kTextBoxes = 8193;
constexpr MemberId kSingleTexts = 6147;
constexpr MemberId kTripleTexts = 22530;
// TextBoxItem
constexpr MemberId kTextBoxId = 16487;
constexpr MemberId kTextBoxText = 31;
constexpr MemberId kTextBoxFormat = 10;
// SingleTextItem and TripleTextItem
constexpr MemberId kTextItemId = 4199;
constexpr MemberId kSingleText = 7;
constexpr MemberId kTripleText1 = 35;
constexpr MemberId kTripleText2 = 36;
constexpr MemberId kTripleText3 = 37;
// TextBoxFormat members kept by the text box update
constexpr MemberId kFormat1 = 1;
constexpr MemberId kFormat2 = 2;
constexpr MemberId kFormat5 = 5;
constexpr MemberId kFormat8 = 8;
constexpr MemberId kFormat12 = 12;
constexpr MemberId kFormat15 = 15;
constexpr MemberId kFormat16 = 16;
constexpr MemberId kFormat17 = 17;
constexpr MemberId kFormat19 = 19;
// TextBoxItem members kept by the text box update
constexpr MemberId kTextBox13 = 13;
constexpr MemberId kTextBox14 = 14;
constexpr MemberId kTextBox20 = 20;
constexpr MemberId kTextBox23 = 23;
constexpr MemberId kTextBox30 = 30;
}  // namespace members

namespace names {
inline constexpr std::string_view kItem = "Item";
inline constexpr std::string_view kCount = "Count";
}  // namespace names

inline constexpr std::string_view kCadProgId = "SolidEdge.Application";

}  // namespace titleblock
