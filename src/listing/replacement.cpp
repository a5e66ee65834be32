#include "listing/replacement.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace zav {

namespace {

namespace fs = std::filesystem;

// The folder a file of `target` is made in ("." for a bare name).
std::string folderOf(const std::string& target) {
  const fs::path parent = fs::path(target).parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

// The longest file name the folder accepts (255 where the system does not say).
std::size_t nameLimit(const std::string& folder) {
  const long n = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  return n > 0 ? static_cast<std::size_t>(n) : 255;
}

}  // namespace

std::string temporaryName(const std::string& target, int attempt) {
  const fs::path t(target);
  const std::string suffix = ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(attempt);
  const std::size_t limit = nameLimit(folderOf(target));
  std::string base = t.filename().string();
  const std::size_t room = limit > suffix.size() + 1 ? limit - suffix.size() - 1 : 1;
  if (base.size() > room) base.resize(room);
  return (t.parent_path() / ("." + base + suffix)).string();
}

bool ReplacementFile::open(const std::string& path, int& err) {
  // A symbolic link keeps pointing where it did: the file it leads to is
  // the one replaced.
  std::error_code ec;
  fs::path target = path;
  if (fs::is_symlink(fs::symlink_status(path, ec))) {
    target = fs::weakly_canonical(path, ec);
    if (ec) target = path;
  }
  target_ = target.string();
  struct stat old {};
  const bool replaces = ::stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode);

  fd_ = ::open(folderOf(target_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    // No unnamed files here (the file system or the kernel): a hidden name.
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
      temp_ = temporaryName(target_, attempt);
      fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
      err = errno != 0 ? errno : EEXIST;
      temp_.clear();
      return false;
    }
  }
  if (replaces && ::fchmod(fd_, old.st_mode & 07777) != 0) {
    err = errno;
    discard();
    return false;
  }
  return true;
}

ReplacementFile::~ReplacementFile() { discard(); }

void ReplacementFile::discard() {
  if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  if (owned_ && fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool ReplacementFile::commit(int& err) {
  const auto failed = [this, &err](int e) {
    err = e != 0 ? e : EIO;
    discard();
    return false;
  };
  if (::fsync(fd_) != 0) return failed(errno);
  if (temp_.empty()) {
    // The unnamed file gets a hidden name first (a link cannot replace a
    // file), then takes the target's by a rename.
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::string name = temporaryName(target_, attempt);
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        temp_ = name;
        break;
      }
      if (errno != EEXIST) return failed(errno);
    }
    if (temp_.empty()) return failed(EEXIST);
  }
  if (std::rename(temp_.c_str(), target_.c_str()) != 0) return failed(errno);
  committed_ = true;
  temp_.clear();
  if (owned_) ::close(fd_);
  fd_ = -1;
  return true;
}

}  // namespace zav
