#pragma once

#include <cstddef>
#include <string_view>

namespace titleblock {

// How the file lays out its lines: the separator, whether its first line is
// a record, and how many columns its header names.
struct Layout {
  char separator = ',';
  bool begins_with_record = false;
  std::size_t columns = 4;
};

// Any first line that is not a record of one of the three type codes is the
// header, whatever its fields. The separator is the one by which the header
// is the four header texts (and any columns of the user's own after them),
// else the one by which the first line, or else the one after the header, is
// such a record; else ",". The header names the columns up to its last
// field that holds anything.
Layout LayoutOf(std::string_view text);

}  // namespace titleblock
