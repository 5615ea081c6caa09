// The temporary file that the writer fills beside its target before it takes
// the target's place: a short name of our own, tied to the target's name, so
// that the file stays within the limits of a name however long the target's
// is, and a run after one that was killed finds its leftovers, and only them.
#pragma once

#include <string>
#include <string_view>

namespace titleblock {

// "~zelvik-<8 hex digits>-<attempt>.tmp": the digits a hash of the target's
// file name, its ASCII letters taken in lower case, as Windows compares names.
std::string TemporaryName(std::string_view target_name, int attempt);

// The backup name under which the earlier file stays while the temporary
// file `temporary_name` replaces it: "~zelvik-<8 hex digits>-<attempt>.alt.tmp".
std::string BackupNameOf(std::string_view temporary_name);

// What every temporary name of that target begins with.
std::string TemporaryNameStem(std::string_view target_name);

// Whether `name` is a temporary name, or a backup name, of the target named `target_name`.
bool IsTemporaryNameOf(std::string_view name, std::string_view target_name);

// Whether `name`, a temporary name, is a backup name.
bool IsBackupName(std::string_view name);

// The file name at the end of `path` (after its last "\" or "/"), and the folder before it.
std::string_view FileNameOf(std::string_view path);
std::string_view FolderOf(std::string_view path);

}  // namespace titleblock
