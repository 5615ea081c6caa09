#include "common/titleblock/layout.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "common/titleblock/record_syntax.h"

namespace titleblock {

namespace {

// The fields of the first line that holds anything, and of the line after
// it that holds anything, read with `separator`; whether the first line's
// fields could all be read, so that the second begins where it seems to.
struct FirstLines {
  std::optional<LineFields> first, second;
  bool first_clean = false;
};

// Longer than any header text or type code, so that a field kept no
// further compares as the whole field would.
constexpr std::size_t kLayoutFieldBytes = 64;

FirstLines FirstLinesOf(std::string_view text, char separator) {
  Scan scan{text, 0, 1, separator};
  scan.kept = kLayoutFieldBytes;
  FirstLines lines;
  LineFields fields;
  scan.PassBlankLines();
  if (scan.AtEnd() || !scan.ReadAnyLine(fields, &lines.first_clean)) return lines;
  lines.first = fields;
  scan.PassBlankLines();
  if (!scan.AtEnd() && scan.ReadAnyLine(fields)) lines.second = fields;
  return lines;
}

constexpr char kSeparators[] = {';', '\t', ','};

}  // namespace

Layout LayoutOf(std::string_view text) {
  FirstLines lines[std::size(kSeparators)];
  for (std::size_t i = 0; i < std::size(kSeparators); ++i) lines[i] = FirstLinesOf(text, kSeparators[i]);
  Layout layout;
  const auto find = [&](auto&& found) {
    for (std::size_t i = 0; i < std::size(kSeparators); ++i)
      if (found(lines[i])) {
        layout.separator = kSeparators[i];
        return true;
      }
    return false;
  };
  if (!find([](const FirstLines& l) { return l.first && IsOurHeader(*l.first); }) &&
      find([](const FirstLines& l) { return l.first && IsRecordOfKnownType(*l.first); })) {
    layout.begins_with_record = true;
    return layout;
  }
  // After a header of other texts: by a separator that reads the header
  // whole, else by any, for a title whose quotes no separator reads.
  const bool any_clean = std::ranges::any_of(lines, [](const FirstLines& l) { return l.first_clean; });
  find(
      [&](const FirstLines& l) { return (l.first_clean || !any_clean) && l.second && IsRecordOfKnownType(*l.second); });
  const std::optional<LineFields>& header =
      lines[std::find(std::begin(kSeparators), std::end(kSeparators), layout.separator) - std::begin(kSeparators)]
          .first;
  if (header) layout.columns = std::max(layout.columns, header->filled);
  return layout;
}

}  // namespace titleblock
