// Linux programs the driver runs beside the programs under wine: LibreOffice
// and Python, which write the title-block file as a user's save would.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace titleblock {

namespace e2e {

// `path` under wine's Z: drive as the Unix path it stands for.
std::string UnixPath(const std::filesystem::path& path);

// Runs `script` with /bin/sh in `folder` and waits until it has ended.
// Throws std::runtime_error, with the script's output, when it ends with an
// exit code other than 0 or does not end within `limit`.
void RunOnLinux(const std::string& script, const std::filesystem::path& folder, std::chrono::seconds limit);

}  // namespace e2e

}  // namespace titleblock
