// One record of the title-block file, its item kinds' type codes and the
// value of a triple-text item.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

namespace titleblock {

struct TitleBlockRecord {
  std::string id;
  std::int32_t type = 0;
  std::string sheet_name;
  std::string value;

  friend bool operator==(const TitleBlockRecord&, const TitleBlockRecord&) = default;
};

// The type codes of the records, one per kind of item.
constexpr std::int32_t TypeTextBox = 2004510816;
constexpr std::int32_t TypeSingleText = 384307874;
constexpr std::int32_t TypeTripleText = 77832960;

// Whether `type` is the type code of one of the kinds of item.
constexpr bool IsItemType(std::int64_t type) {
  return type == TypeTextBox || type == TypeSingleText || type == TypeTripleText;
}

// The item a record names: its kind, sheet and ID. Several records may name
// one, and the drawing may hold several items of one name (two unnamed text
// boxes, say), which a lookup by ID cannot tell apart.
using ItemKey = std::tuple<std::int32_t, std::string, std::string>;
inline ItemKey KeyOf(const TitleBlockRecord& record) { return {record.type, record.sheet_name, record.id}; }

inline constexpr std::string_view kTripleSeparator = "@@";

// The value of a triple-text item: the three texts joined by the separator.
// Fails when the first or second text could not be taken back out of the
// value: when it holds the separator, or ends with the separator's character.
std::string EncodeTripleValue(const std::string& first, const std::string& second, const std::string& third);

// The three texts of a triple value: the first ends at the first separator,
// the second at the next; the third takes the rest, further separators
// included. Gives false, changing nothing, when the value holds fewer than two.
// `value` may be the very string that receives the first text.
bool DecodeTripleValue(const std::string& value, std::string& first, std::string& second, std::string& third);

}  // namespace titleblock
