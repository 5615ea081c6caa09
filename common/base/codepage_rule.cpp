#include "common/base/codepage_rule.h"

namespace titleblock {

std::uint32_t TitleBlockCodePage(std::uint32_t ansi, std::uint32_t locale_ansi) {
  if (ansi != kUtf8CodePage || locale_ansi == 0 || locale_ansi == kUtf8CodePage) return ansi;
  return locale_ansi;
}

}  // namespace titleblock
