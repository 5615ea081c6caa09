// One record of the title-block file, its item kinds' type codes and the
// value of a triple-text item.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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
