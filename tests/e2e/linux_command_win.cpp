#include "tests/e2e/linux_command_win.h"

#include <windows.h>

#include <stdexcept>
#include <thread>

#include "common/base/utf16_win.h"
#include "common/base/win_resources_win.h"
#include "tests/support/texts.h"

namespace titleblock {

namespace e2e {

namespace {

using namespace std::chrono_literals;

}  // namespace

std::string UnixPath(const std::filesystem::path& path) {
  std::string text = Utf8FromWide(path.wstring());
  if (!(text.size() >= 2 && (text[0] == 'Z' || text[0] == 'z') && text[1] == ':'))
    throw std::runtime_error(text + " is not on wine's Z: drive");
  text.erase(0, 2);
  for (char& c : text)
    if (c == '\\') c = '/';
  return text;
}

// Wine starts a Unix executable named by its path, but the handle it gives
// back cannot be waited for: the script leaves its exit code in a file, and
// `timeout` ends it within the limit.
void RunOnLinux(const std::string& script, const std::filesystem::path& folder, std::chrono::seconds limit) {
  static int runs = 0;
  const std::string name = "linux-" + std::to_string(++runs);
  const std::filesystem::path status = folder / (name + ".status");
  std::filesystem::remove(status);
  WriteFileBytes(folder / (name + ".sh"), script + "\n");
  const std::string unix_folder = UnixPath(folder);
  WriteFileBytes(folder / (name + "-run.sh"), "cd '" + unix_folder + "' || exit 1\n" + "timeout -k 5 " +
                                                  std::to_string(limit.count()) + " sh " + name + ".sh >" + name +
                                                  ".log 2>&1\n" + "echo $? >" + name + ".status.part && mv " + name +
                                                  ".status.part " + name + ".status\n");

  std::wstring command_line = L"/bin/sh " + WideFromUtf8(unix_folder + "/" + name + "-run.sh");
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION started{};
  if (CreateProcessW(L"Z:\\bin\\sh", command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                     &started) == 0)
    throw std::runtime_error("cannot start /bin/sh: error " + std::to_string(GetLastError()));
  // Nothing to wait for on either handle: they are only closed.
  const KernelHandle thread{started.hThread}, process{started.hProcess};

  const auto give_up = std::chrono::steady_clock::now() + limit + 15s;
  while (!std::filesystem::exists(status)) {
    if (std::chrono::steady_clock::now() > give_up) throw std::runtime_error(name + " did not end: " + script);
    std::this_thread::sleep_for(50ms);
  }
  const std::string code = FileBytes(status).value_or("");
  if (code != "0\n")
    throw std::runtime_error(script + "\nended with " + code + FileBytes(folder / (name + ".log")).value_or(""));
}

}  // namespace e2e

}  // namespace titleblock
