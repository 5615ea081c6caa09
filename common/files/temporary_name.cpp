#include "common/files/temporary_name.h"

#include <cstdint>
#include <cstdio>

namespace titleblock {

namespace {

constexpr std::string_view kPrefix = "~zelvik-";
constexpr std::string_view kSuffix = ".tmp";
constexpr std::string_view kBackupMark = ".alt";

// FNV-1a over the name's bytes.
std::string HashOf(std::string_view target_name) {
  std::uint32_t hash = 2166136261U;
  for (char c : target_name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    hash = (hash ^ static_cast<unsigned char>(c)) * 16777619U;
  }
  char digits[9];
  std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(hash));
  return digits;
}

}  // namespace

std::string TemporaryNameStem(std::string_view target_name) { return std::string{kPrefix} + HashOf(target_name) + "-"; }

std::string TemporaryName(std::string_view target_name, int attempt) {
  return TemporaryNameStem(target_name) + std::to_string(attempt) + std::string{kSuffix};
}

std::string BackupNameOf(std::string_view temporary_name) {
  std::string backup{temporary_name.substr(0, temporary_name.size() - kSuffix.size())};
  return backup + std::string{kBackupMark} + std::string{kSuffix};
}

bool IsTemporaryNameOf(std::string_view name, std::string_view target_name) {
  const std::string stem = TemporaryNameStem(target_name);
  if (!name.starts_with(stem) || !name.ends_with(kSuffix)) return false;
  std::string_view attempt = name.substr(stem.size(), name.size() - stem.size() - kSuffix.size());
  if (attempt.ends_with(kBackupMark)) attempt.remove_suffix(kBackupMark.size());
  return !attempt.empty() && attempt.size() <= 4 && attempt.find_first_not_of("0123456789") == std::string_view::npos;
}

bool IsBackupName(std::string_view name) { return name.ends_with(std::string{kBackupMark} + std::string{kSuffix}); }

std::string_view FileNameOf(std::string_view path) {
  const std::size_t separator = path.find_last_of("\\/");
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

std::string_view FolderOf(std::string_view path) {
  const std::size_t separator = path.find_last_of("\\/");
  return separator == std::string_view::npos ? std::string_view{} : path.substr(0, separator);
}

}  // namespace titleblock
