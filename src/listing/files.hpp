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

  // Books the output `name` (of kind `what`, "NGF file") that the run will
  // write later, so that no other output and not the listing may be it:
  // false, booking nothing, when it is the deck or an output already open
  // or booked (`reason` names which). A name booked again for the same kind
  // is accepted (two WG cards may write one file).
  bool reserve(const std::string& name, const std::string& what, std::string& reason);

  // True when the output `name` of kind `what` may be written now: it is
  // not the deck or another output (its own booking aside); else `reason`.
  bool mayWrite(const std::string& name, const std::string& what, std::string& reason) const;

 private:
  struct Entry {
    std::string what;  // "input deck", "listing", ...
    std::string name;
    FileIdentity id;
    bool booked = false;  // reserved for a later write, not yet open
  };
  // The entry that `id` would overwrite, or null; a booking of the kind
  // `what` for the same file does not count.
  const Entry* clash(const FileIdentity& id, const std::string& what) const;
  std::vector<Entry> open_;
};

}  // namespace zav
