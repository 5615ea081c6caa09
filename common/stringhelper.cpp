#include "common/stringhelper.h"

namespace titleblock {

bool SplitAtFirst(std::string text, std::string& first, std::string& rest, std::string separator) {
  const std::size_t at = separator.empty() ? std::string::npos : text.find(separator);
  if (at == std::string::npos) {
    first.clear();
    rest.clear();
    return false;
  }
  first = text.substr(0, at);
  rest = text.substr(at + separator.size());
  return true;
}

std::string CutAtLast(std::string_view text, std::string_view separator) {
  const std::size_t at = separator.empty() ? std::string_view::npos : text.rfind(separator);
  return std::string{at == std::string_view::npos ? text : text.substr(0, at)};
}

}  // namespace titleblock
