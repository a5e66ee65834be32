// Destinations of formatted lines: the run listing, the console, side files.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zav {

struct ParsedLayout;  // a layout string parsed into edit items (writer.cpp)

// A destination of text lines. Every line ends with CR LF. A sink also keeps
// the parsed form of each layout string written to it, so each layout is
// parsed once per destination (no process-wide cache).
class Sink {
 public:
  Sink();
  virtual ~Sink();
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;

  virtual void put(std::string_view text) = 0;  // characters of the current line
  void endLine() { put("\r\n"); }
  virtual void flush() {}

  const ParsedLayout& layout(std::string_view text);  // parsed on first use
  std::string& lineBuffer();                          // the writer's working line, reused between records

 private:
  struct Cache;
  std::unique_ptr<Cache> cache_;
};

// A sink writing to a C stream it does not own (stdout, stderr).
class StreamSink : public Sink {
 public:
  explicit StreamSink(std::FILE* f) : f_(f) {}
  void put(std::string_view text) override;
  void flush() override;

 private:
  std::FILE* f_;
};

// A sink owning the file it writes; created or replaced on open.
class FileSink : public Sink {
 public:
  // Returns null when the file cannot be created.
  static std::unique_ptr<FileSink> create(const std::string& path);
  ~FileSink() override;
  void put(std::string_view text) override;
  void flush() override;

 private:
  explicit FileSink(std::FILE* f) : f_(f) {}
  std::FILE* f_;
};

// A sink keeping everything in memory (tests, captured listings).
class StringSink : public Sink {
 public:
  void put(std::string_view text) override { text_.append(text); }
  const std::string& text() const { return text_; }
  // The lines written so far, without their CR LF; an open last line is included.
  std::vector<std::string> lines() const;
  void clear() { text_.clear(); }

 private:
  std::string text_;
};

}  // namespace zav
