// A file written whole before it takes its name: the side files, the NGF
// files and the plot file.
#pragma once

#include <string>

namespace zav {

// A new file that replaces the file `path` names when it is committed, so
// that a reader never sees half a file and a failure leaves the old file
// intact.
//
// It is made in the target's folder (the final rename stays on one file
// system) without a name where the system allows that (O_TMPFILE): a run
// killed by a signal, or ended in any way before the commit, leaves nothing
// behind. Elsewhere it has a hidden name of this process, kept within the
// folder's limit of name length, and is removed when it is discarded.
//
// A symbolic link keeps pointing where it did: the file it leads to is the
// one replaced. A replaced file keeps its permission bits.
class ReplacementFile {
 public:
  // Creates the file; false with the error number in `err` when it cannot be.
  bool open(const std::string& path, int& err);
  ReplacementFile() = default;
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  // Discards the file when it was not committed (the target is untouched).
  ~ReplacementFile();

  int fd() const { return fd_; }
  // Gives up the descriptor to a caller that closes it itself (a C stream
  // opened on it); commit() and the destructor then leave it alone.
  void releaseDescriptor() { owned_ = false; }
  // Syncs the file to disk and gives it the target's name. The descriptor
  // must still be open (a caller holding it as a C stream flushes it first
  // and closes it after). False with the error number in `err` on failure;
  // the file is then discarded.
  bool commit(int& err);
  // Drops the file unless committed.
  void discard();
  // The file that is replaced (the target, its symbolic links followed).
  const std::string& target() const { return target_; }

 private:
  int fd_ = -1;
  bool owned_ = true;
  bool committed_ = false;
  std::string target_;
  std::string temp_;  // the hidden name, when the file has one
};

// The hidden name of a temporary file for `target` in its folder, unique to
// this process and attempt, and no longer than the folder's limit of name
// length (the start of a long name is kept).
std::string temporaryName(const std::string& target, int attempt);

}  // namespace zav
