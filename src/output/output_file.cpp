/*
 * Writes a text to a file as a whole: it goes to a temporary file first, which is then renamed
 * over the target, so a failed write leaves the old file as it was. Both public functions return
 * an empty string on success and a message on failure.
 */
#include "output/output_file.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace zav {

namespace {

std::string failure(const std::filesystem::path& path, int err) {
  return "cannot write " + path.string() + ": " + std::strerror(err);
}

}  // namespace

std::string writeWhole(const std::filesystem::path& path, std::string_view text) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return failure(path, EISDIR);
  // The temporary name is hidden, in the same folder (so the rename stays on
  // one file system) and unique to this process.
  std::filesystem::path tmp = path;
  tmp.replace_filename("." + path.filename().string() + ".tmp" + std::to_string(::getpid()));
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  if (f == nullptr) return failure(path, errno);
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // Later calls may change errno, so the value of the first failing step is kept; the conditions
  // below stop a later failure from replacing it. If no step set one, EIO is reported.
  int err = errno;
  const bool flushed = std::fflush(f) == 0;
  if (written && !flushed) err = errno;
  const bool closed = std::fclose(f) == 0;
  if (written && flushed && !closed) err = errno;
  if (!written || !flushed || !closed) {
    std::remove(tmp.c_str());
    return failure(path, err != 0 ? err : EIO);
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    err = errno;
    std::remove(tmp.c_str());
    return failure(path, err);
  }
  return {};
}

std::string makeFolder(const std::filesystem::path& dir) {
  std::error_code ec;
  if (std::filesystem::is_directory(dir, ec)) return {};
  std::filesystem::create_directories(dir, ec);
  if (ec) return "cannot make the folder " + dir.string() + ": " + ec.message();
  return {};
}

}  // namespace zav
