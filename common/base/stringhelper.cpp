#include "common/base/stringhelper.h"

#include <utility>

namespace titleblock {

bool SplitAtFirst(const std::string& text, std::string& before, std::string& after, std::string_view separator) {
  const std::size_t at = separator.empty() ? std::string::npos : text.find(separator);
  if (at == std::string::npos) {
    before.clear();
    after.clear();
    return false;
  }
  // Both parts are taken before either is stored: `text` may be the variable of either.
  std::string head = text.substr(0, at), tail = text.substr(at + separator.size());
  before = std::move(head);
  after = std::move(tail);
  return true;
}

std::string CutAtLast(std::string_view text, std::string_view separator) {
  const std::size_t at = separator.empty() ? std::string_view::npos : text.rfind(separator);
  return std::string{at == std::string_view::npos ? text : text.substr(0, at)};
}

}  // namespace titleblock
