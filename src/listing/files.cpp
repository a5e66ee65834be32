#include "listing/files.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace zav {

namespace {

constexpr const char* kDeck = "input deck";

}  // namespace

FileIdentity identify(const std::string& name) {
  FileIdentity id;
  std::error_code ec;
  // Made absolute first: a relative name none of whose parts exists yet
  // would stay relative, and so differ from the same file named otherwise.
  std::filesystem::path p = std::filesystem::weakly_canonical(std::filesystem::absolute(name, ec), ec);
  if (ec) p = std::filesystem::absolute(name, ec).lexically_normal();
  id.path = p.string();
  struct stat s {};
  if (::stat(name.c_str(), &s) == 0) {
    id.exists = true;
    id.dev = static_cast<unsigned long long>(s.st_dev);
    id.ino = static_cast<unsigned long long>(s.st_ino);
    // Two outputs on /dev/null, or a listing on a terminal the deck also
    // comes from, overwrite nothing: devices and pipes are not compared.
    id.shareable = S_ISCHR(s.st_mode) || S_ISFIFO(s.st_mode) || S_ISSOCK(s.st_mode);
  }
  return id;
}

const OpenFiles::Entry* OpenFiles::clash(const FileIdentity& id, const std::string& what) const {
  if (id.shareable) return nullptr;
  for (const Entry& e : open_) {
    if (e.id.shareable || (e.booked && e.what == what)) continue;
    // The same file by device and inode; where either does not exist (yet,
    // or any more), the same absolute path.
    const bool same = id.exists && e.id.exists ? id.dev == e.id.dev && id.ino == e.id.ino : id.path == e.id.path;
    if (same) return &e;
  }
  return nullptr;
}

std::unique_ptr<std::istream> OpenFiles::openInput(const std::string& name, std::string& reason) {
  open_.erase(std::remove_if(open_.begin(), open_.end(), [](const Entry& e) { return e.what == kDeck; }), open_.end());
  struct stat s {};
  if (::stat(name.c_str(), &s) != 0) {
    reason = systemReason(errno);
    return nullptr;
  }
  if (S_ISDIR(s.st_mode)) {
    reason = systemReason(EISDIR);
    return nullptr;
  }
  errno = 0;
  auto f = std::make_unique<std::ifstream>(name, std::ios::binary);
  if (!f->is_open()) {
    reason = systemReason(errno != 0 ? errno : EIO);
    return nullptr;
  }
  open_.push_back({kDeck, name, identify(name), false});
  return f;
}

std::unique_ptr<FileSink> OpenFiles::createOutput(const std::string& name, const std::string& what, std::string& reason,
                                                  FileCommit commit) {
  if (!mayWrite(name, what, reason)) return nullptr;
  auto f = FileSink::create(name, reason, commit);
  if (f) open_.push_back({what, name, identify(name), false});
  return f;
}

bool OpenFiles::mayWrite(const std::string& name, const std::string& what, std::string& reason) const {
  if (const Entry* e = clash(identify(name), what)) {
    reason = "it is the " + e->what + " " + e->name;
    return false;
  }
  return true;
}

bool OpenFiles::reserve(const std::string& name, const std::string& what, std::string& reason) {
  if (!mayWrite(name, what, reason)) return false;
  open_.push_back({what, name, identify(name), true});
  return true;
}

}  // namespace zav
