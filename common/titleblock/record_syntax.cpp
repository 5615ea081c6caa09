#include "common/titleblock/record_syntax.h"

#include <climits>

#include "common/base/error_state.h"
#include "common/titleblock/record.h"

namespace titleblock {

void AppendQuoted(std::string& line, std::string_view text) {
  line += '"';
  for (const char c : text) {
    if (c == '"') line += '"';
    line += c;
  }
  line += '"';
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::optional<std::int64_t> TypeNumber(std::string_view digits) {
  const bool negative = digits.starts_with('-');
  if (negative || digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  std::int64_t magnitude = 0;
  for (const char digit : digits) {
    magnitude = magnitude * 10 + (digit - '0');
    if (magnitude > std::int64_t{INT32_MAX} + 1) break;
  }
  return negative ? -magnitude : magnitude;
}

std::int32_t TypeCode(const std::string& field) {
  const std::optional<std::int64_t> type = TypeNumber(field);
  if (!type) Fail(errors::kBadRecord, "a record of the title-block file holds a type field that is not a number");
  if (*type < INT32_MIN || *type > INT32_MAX)
    Fail(errors::kOverflow, "type field " + field + " does not fit a 32-bit integer");
  return static_cast<std::int32_t>(*type);
}

bool IsRecordOfKnownType(const LineFields& fields) {
  if (fields.count < 2) return false;
  const std::optional<std::int64_t> type = TypeNumber(fields.first[1]);
  return type && IsItemType(*type);
}

bool IsOurHeader(const LineFields& fields) {
  return fields.count >= kHeaderTexts.size() &&
         std::equal(kHeaderTexts.begin(), kHeaderTexts.end(), fields.first.begin());
}

}  // namespace titleblock
