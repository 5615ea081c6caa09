// Putting a finished new file in place of the earlier one, so that the last
// copy of the file is never lost: the earlier file is replaced with a backup
// name of our own, which a failed replacement leaves under its own name or
// puts back; a replacement that leaves no file under the target's name never
// deletes the new one. Portable, over the few file operations it needs, so
// that a test can make each of them fail as Windows documents it.
#pragma once

#include <cstdint>
#include <string>

namespace titleblock {

// The Windows error codes the replacement tells apart.
namespace win32 {
constexpr std::uint32_t kInvalidFunction = 1;
constexpr std::uint32_t kFileNotFound = 2;
constexpr std::uint32_t kAccessDenied = 5;
constexpr std::uint32_t kSharingViolation = 32;
constexpr std::uint32_t kLockViolation = 33;
constexpr std::uint32_t kNotSupported = 50;
constexpr std::uint32_t kUnableToRemoveReplaced = 1175;    // both files keep their names
constexpr std::uint32_t kUnableToMoveReplacement = 1176;   // with a backup name: both files keep their names
constexpr std::uint32_t kUnableToMoveReplacement2 = 1177;  // the earlier file is under the backup name
}  // namespace win32

// The file operations; each gives 0 or the Windows error code of its failure.
class ReplacementSteps {
 public:
  virtual ~ReplacementSteps() = default;
  // ReplaceFileW(target, replacement, backup).
  virtual std::uint32_t Replace(const std::string& target, const std::string& replacement,
                                const std::string& backup) = 0;
  // MoveFileExW(from, to), replacing a file at `to`.
  virtual std::uint32_t Move(const std::string& from, const std::string& to) = 0;
  virtual bool Exists(const std::string& path) = 0;
  virtual void Remove(const std::string& path) = 0;
};

// A file held by another program for a moment: worth another attempt.
bool IsHeldCode(std::uint32_t code);

struct Placement {
  std::uint32_t code = 0;  // 0: the new file is in place
  bool again = false;      // the file was held: another attempt may succeed
  // The new file is the one copy left, under its own name: it must stay.
  bool new_file_kept = false;
};

// Puts `replacement` in place of `target`. Where a file is at `target`, it is
// replaced with `backup` as the backup name, and the backup is removed once
// the new file is in place. A failure with the earlier file under the backup
// name puts it back; where the earlier file is gone for good, the new file
// is moved into its place, and stays under its own name if that fails too.
// Where the folder does not replace files (ERROR_INVALID_FUNCTION,
// ERROR_NOT_SUPPORTED: WebDAV, some NAS), the new file is moved over the
// earlier one, as on every system without ReplaceFileW.
Placement PutInPlace(ReplacementSteps& files, const std::string& target, const std::string& replacement,
                     const std::string& backup);

}  // namespace titleblock
