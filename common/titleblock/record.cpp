#include "common/titleblock/record.h"

#include "common/base/error_state.h"
#include "common/base/stringhelper.h"

namespace titleblock {

namespace {

bool CarriedByTripleValue(std::string_view text) {
  return text.find(kTripleSeparator) == std::string_view::npos && !text.ends_with(kTripleSeparator.back());
}

}  // namespace

std::string EncodeTripleValue(const std::string& first, const std::string& second, const std::string& third) {
  if (!CarriedByTripleValue(first) || !CarriedByTripleValue(second))
    Fail(errors::kInvalidCall, R"(a first or second triple text that holds "@@" or ends with "@")");
  std::string value = first;
  value += kTripleSeparator;
  value += second;
  value += kTripleSeparator;
  value += third;
  return value;
}

bool DecodeTripleValue(const std::string& value, std::string& first, std::string& second, std::string& third) {
  const std::string separator{kTripleSeparator};
  std::string head, rest, middle, tail;
  if (!SplitAtFirst(value, head, rest, separator) || !SplitAtFirst(rest, middle, tail, separator)) return false;
  first = std::move(head);
  second = std::move(middle);
  third = std::move(tail);
  return true;
}

}  // namespace titleblock
