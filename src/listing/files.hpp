// The files of a run, opened by their whole names: the deck, and every
// output checked against the deck and the outputs already open before it is
// created, so that no output ever replaces a file the run reads or writes.
#pragma once

#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "listing/sink.hpp"

namespace zav {

// Where a file is: device and inode when it exists, and its absolute path
// (symbolic links resolved as far as they exist) in any case.
struct FileIdentity {
  bool exists = false;
  bool shareable = false;  // a device or a pipe: writing it replaces nothing
  unsigned long long dev = 0, ino = 0;
  std::string path;
};

// The identity of the file `name` names now.
FileIdentity identify(const std::string& name);

// The deck and the outputs of one run (one record per State).
class OpenFiles {
 public:
  // Opens the deck `name` for reading, in place of any deck opened before.
  // Null when it cannot be opened (it does not exist, cannot be read, is a
  // directory), `reason` then saying why.
  std::unique_ptr<std::istream> openInput(const std::string& name, std::string& reason);

  // Creates or replaces the output `name`, made as `commit` says. Refused,
  // touching nothing, when it is the deck or an output already open
  // (`reason` names which), and null when the system refuses it (`reason`
  // is the system's).
  std::unique_ptr<FileSink> createOutput(const std::string& name, const std::string& what, std::string& reason,
                                         FileCommit commit = FileCommit::inPlace);

 private:
  struct Entry {
    std::string what;  // "input deck", "listing", ...
    std::string name;
    FileIdentity id;
  };
  // The entry that `id` would overwrite, or null.
  const Entry* clash(const FileIdentity& id) const;
  std::vector<Entry> open_;
};

}  // namespace zav
