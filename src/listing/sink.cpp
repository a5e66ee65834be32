#include "listing/sink.hpp"

#include <cerrno>
#include <functional>
#include <stdexcept>
#include <system_error>
#include <unordered_map>

#include "listing/layout.hpp"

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

void StreamSink::put(std::string_view text) { std::fwrite(text.data(), 1, text.size(), f_); }
void StreamSink::flush() { std::fflush(f_); }

std::string systemReason(int err) { return std::error_code(err, std::generic_category()).message(); }

std::unique_ptr<FileSink> FileSink::create(const std::string& path, std::string& reason) {
  errno = 0;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    reason = systemReason(errno);
    return nullptr;
  }
  return std::unique_ptr<FileSink>(new FileSink(f, path));
}

FileSink::~FileSink() {
  if (f_ != nullptr) std::fclose(f_);
}

// The C library reports a failed write of buffered text when the buffer
// goes out (in a later put, a flush or the close); its error number is the
// reason. A failure without one is reported as an input/output error.
void FileSink::fail(int err) {
  std::FILE* f = f_;
  f_ = nullptr;
  if (f != nullptr) std::fclose(f);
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
  errno = 0;
  const bool flushed = std::fflush(f) == 0;
  const int flushError = errno;
  errno = 0;
  const bool closed = std::fclose(f) == 0;
  if (!flushed || !closed)
    throw FileFailure{this, name_, systemReason(!flushed ? flushError : errno != 0 ? errno : EIO)};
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
