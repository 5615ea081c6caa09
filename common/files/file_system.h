// The files the programs touch, behind a seam so that tests can make any
// operation fail. Paths are UTF-8; each operation throws a Failure.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace titleblock {

// A new file written beside its target. It takes the target's place only on
// Commit; destroyed uncommitted, it is removed and the target stays as it was.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  virtual void Write(std::string_view bytes) = 0;
  // Everything written so far is dropped and the file starts again from `bytes`.
  virtual void Rewrite(std::string_view bytes) = 0;
  virtual void Commit() = 0;
  // Where a Commit that failed left the new file because no other copy of
  // the file was left under the target's name; empty otherwise.
  virtual std::string KeptAs() const { return {}; }
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual std::unique_ptr<OutputFile> CreateReplacement(const std::string& target) = 0;
  virtual std::string ReadAll(const std::string& path) = 0;
};

// The machine's own file system.
FileSystem& LocalFileSystem();

}  // namespace titleblock
