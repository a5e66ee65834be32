#include "listing/sink.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "listing/layout.hpp"
#include "listing/replacement.hpp"

namespace zav {

namespace {

struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

}  // namespace

// Parsed layouts keyed by their text; node-based, so references stay valid.
struct Sink::Cache {
  std::unordered_map<std::string, ParsedLayout, StringHash, std::equal_to<>> parsed;
  std::string line;
};

Sink::Sink() : cache_(std::make_unique<Cache>()) {}
Sink::~Sink() = default;

const ParsedLayout& Sink::layout(std::string_view text) {
  auto it = cache_->parsed.find(text);
  if (it != cache_->parsed.end()) return it->second;
  return cache_->parsed.emplace(std::string(text), parseLayout(text)).first->second;
}

std::string& Sink::lineBuffer() { return cache_->line; }

void StreamSink::check(bool ok) {
  if (!ok && failure_ == 0) failure_ = errno != 0 ? errno : EIO;
}
void StreamSink::put(std::string_view text) {
  errno = 0;
  check(std::fwrite(text.data(), 1, text.size(), f_) == text.size());
}
void StreamSink::flush() {
  errno = 0;
  check(std::fflush(f_) == 0);
}

std::string systemReason(int err) { return std::error_code(err, std::generic_category()).message(); }

FileSink::FileSink(std::FILE* f, std::string name, std::unique_ptr<ReplacementFile> replacement)
    : f_(f), name_(std::move(name)), replacement_(std::move(replacement)) {}

std::unique_ptr<FileSink> FileSink::create(const std::string& path, std::string& reason, FileCommit commit) {
  struct stat s {};
  const bool exists = ::stat(path.c_str(), &s) == 0;
  // A folder of the target's name would only refuse the rename, after the
  // whole file has been written.
  if (commit == FileCommit::renamed && exists && S_ISDIR(s.st_mode)) {
    reason = systemReason(EISDIR);
    return nullptr;
  }
  // A device or a pipe (/dev/null, /dev/stdout) is written in place: a
  // rename would replace the device's entry by a plain file.
  if (commit == FileCommit::inPlace || (exists && !S_ISREG(s.st_mode))) {
    errno = 0;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
      reason = systemReason(errno);
      return nullptr;
    }
    return std::unique_ptr<FileSink>(new FileSink(f, path, nullptr));
  }
  auto replacement = std::make_unique<ReplacementFile>();
  int err = 0;
  if (!replacement->open(path, err)) {
    reason = systemReason(err);
    return nullptr;
  }
  errno = 0;
  std::FILE* f = ::fdopen(replacement->fd(), "wb");
  if (f == nullptr) {
    reason = systemReason(errno != 0 ? errno : EIO);
    return nullptr;
  }
  replacement->releaseDescriptor();  // the stream closes it
  return std::unique_ptr<FileSink>(new FileSink(f, path, std::move(replacement)));
}

FileSink::~FileSink() {
  if (f_ != nullptr) std::fclose(f_);
  replacement_.reset();  // discarded unless committed
}

void FileSink::abandon() {
  std::FILE* f = std::exchange(f_, nullptr);
  if (f != nullptr) std::fclose(f);
  replacement_.reset();
}

// The C library reports a failed write of buffered text when the buffer
// goes out (in a later put, a flush or the close); its error number is the
// reason. A failure without one is reported as an input/output error.
void FileSink::fail(int err) {
  abandon();
  throw FileFailure{this, name_, systemReason(err != 0 ? err : EIO)};
}

void FileSink::put(std::string_view text) {
  if (f_ == nullptr) throw std::logic_error("write to the closed file " + name_);
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), f_) != text.size()) fail(errno);
}

void FileSink::flush() {
  if (f_ == nullptr) return;
  errno = 0;
  if (std::fflush(f_) != 0) fail(errno);
}

void FileSink::close() {
  if (f_ == nullptr) return;
  std::FILE* f = f_;
  f_ = nullptr;
  const auto lastError = [] { return errno != 0 ? errno : EIO; };
  int err = 0;  // the first failure's error number
  errno = 0;
  if (std::fflush(f) != 0) err = lastError();
  // A renamed file is on disk and has its name before its stream closes.
  if (err == 0 && replacement_ && !replacement_->commit(err)) err = err != 0 ? err : EIO;
  errno = 0;
  if (std::fclose(f) != 0 && err == 0) err = lastError();
  replacement_.reset();
  if (err == 0) return;
  throw FileFailure{this, name_, systemReason(err)};
}

std::vector<std::string> StringSink::lines() const {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text_.find("\r\n", start);
    if (end == std::string::npos) break;
    out.emplace_back(text_, start, end - start);
    start = end + 2;
  }
  if (start < text_.size()) out.emplace_back(text_, start);
  return out;
}

}  // namespace zav
