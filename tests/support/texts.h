// Texts and whole files for the tests, the demo and the benchmarks.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace titleblock {

// "T3" of ("T", 3), put together by appending: gcc 12 warns wrongly
// (-Wrestrict) about a literal added to a temporary string.
std::string Numbered(std::string prefix, int number);

// `text` cut at each "\n"; a last line without one counts too.
std::vector<std::string> Lines(const std::string& text);

// The file's bytes; nothing when it cannot be opened.
std::optional<std::string> FileBytes(const std::filesystem::path& path);

// `bytes` as the whole file; throws std::runtime_error when it cannot be written.
void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes);

// The names of what `folder` holds, in UTF-8, sorted.
std::vector<std::string> FileNamesIn(const std::filesystem::path& folder);

}  // namespace titleblock
