#include "listing/sink.hpp"

#include <functional>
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

std::unique_ptr<FileSink> FileSink::create(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return nullptr;
  return std::unique_ptr<FileSink>(new FileSink(f));
}

FileSink::~FileSink() { std::fclose(f_); }
void FileSink::put(std::string_view text) { std::fwrite(text.data(), 1, text.size(), f_); }
void FileSink::flush() { std::fflush(f_); }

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
