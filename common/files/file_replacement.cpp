#include "common/files/file_replacement.h"

namespace titleblock {

namespace {

// The earlier file is back under its name, or the new one took it; where
// neither could, the new file stays as the one copy left.
Placement AfterTargetLost(ReplacementSteps& files, const std::string& target, const std::string& replacement,
                          const std::string& backup, std::uint32_t code) {
  if (files.Exists(backup) && files.Move(backup, target) == 0) return {.code = code, .again = true};
  if (files.Move(replacement, target) == 0) return {};
  return {.code = code, .new_file_kept = true};
}

}  // namespace

bool IsHeldCode(std::uint32_t code) {
  return code == win32::kSharingViolation || code == win32::kLockViolation || code == win32::kAccessDenied;
}

Placement PutInPlace(ReplacementSteps& files, const std::string& target, const std::string& replacement,
                     const std::string& backup) {
  if (!files.Exists(target)) {
    const std::uint32_t code = files.Move(replacement, target);
    return {.code = code, .again = IsHeldCode(code)};
  }
  std::uint32_t code = files.Replace(target, replacement, backup);
  if (code == 0) {
    files.Remove(backup);
    return {};
  }
  if (code == win32::kInvalidFunction || code == win32::kNotSupported) {
    code = files.Move(replacement, target);
    return {.code = code, .again = IsHeldCode(code)};
  }
  if (!files.Exists(target)) return AfterTargetLost(files, target, replacement, backup, code);
  // Both files under their own names: as held, for the replaced file could
  // not be removed or the new one not renamed while another program had it.
  const bool both_kept = code == win32::kUnableToRemoveReplaced || code == win32::kUnableToMoveReplacement;
  return {.code = code, .again = both_kept || IsHeldCode(code)};
}

}  // namespace titleblock
