#include "common/files/extended_length_path.h"

#include <vector>

namespace titleblock {

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }
bool IsDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// The names between the separators of `text`, empty ones left out.
std::vector<std::wstring_view> Names(std::wstring_view text) {
  std::vector<std::wstring_view> names;
  while (!text.empty()) {
    std::size_t end = 0;
    while (end < text.size() && !IsSeparator(text[end])) ++end;
    if (end > 0) names.push_back(text.substr(0, end));
    text.remove_prefix(end < text.size() ? end + 1 : end);
  }
  return names;
}

// `root` and the names after it, backslashes between them, "." left out
// and each ".." taking away the name before it; the root is never left.
std::wstring Normalised(std::wstring root, const std::vector<std::wstring_view>& names) {
  std::vector<std::wstring_view> kept;
  for (const std::wstring_view name : names) {
    if (name == L"..") {
      if (!kept.empty()) kept.pop_back();
    } else if (name != L".") {
      kept.push_back(name);
    }
  }
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) root += L'\\';
    root += kept[i];
  }
  return root;
}

}  // namespace

std::wstring ExtendedLengthPath(std::wstring_view path) {
  if (path.size() <= kLongestPlainPath) return std::wstring{path};
  if (path.size() > 2 && IsDriveLetter(path[0]) && path[1] == L':' && IsSeparator(path[2]))
    return Normalised(L"\\\\?\\" + std::wstring{path.substr(0, 2)} + L"\\", Names(path.substr(3)));
  const bool unc = path.size() > 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
  // \\?\... and \\.\... are in an extended or device form already.
  if (!unc || path[2] == L'?' || path[2] == L'.') return std::wstring{path};
  std::vector<std::wstring_view> names = Names(path.substr(2));
  if (names.size() < 2) return std::wstring{path};
  // \\server\share is the root.
  const std::wstring root = L"\\\\?\\UNC\\" + std::wstring{names[0]} + L"\\" + std::wstring{names[1]} + L"\\";
  names.erase(names.begin(), names.begin() + 2);
  return Normalised(root, names);
}

}  // namespace titleblock
