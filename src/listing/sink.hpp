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
  virtual void close() { flush(); }  // the end of the destination's use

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
  // The system's error number of the first write or flush that failed; 0
  // while none has. A console write that fails does not stop the run (the
  // listing is its product), but the run's status tells of it.
  int failure() const { return failure_; }

 private:
  void check(bool ok);
  std::FILE* f_;
  int failure_ = 0;
};

// A write, flush or close of an output file that failed: the file's name as
// it was opened and the system's reason. Thrown by FileSink; the run turns it
// into its error stop.
struct FileFailure {
  const Sink* file = nullptr;  // the sink that failed
  std::string name;
  std::string reason;
};

// How a file sink makes its file.
enum class FileCommit {
  // Created or replaced on open and written in place: the listing, which a
  // user may follow while the run goes on.
  inPlace,
  // Written as a ReplacementFile (listing/replacement.hpp) and given the
  // target's name on close: a reader never sees half a file, a failed or
  // interrupted write leaves an older file of that name intact and no
  // temporary file behind, and the replaced file keeps its mode.
  renamed,
};

class ReplacementFile;

// A sink owning the file it writes. Every write, flush and close is
// checked: a failure throws FileFailure, and nothing more is written to the
// file after it.
class FileSink : public Sink {
 public:
  // Returns null when the file cannot be created, `reason` then holding the
  // system's reason.
  static std::unique_ptr<FileSink> create(const std::string& path, std::string& reason,
                                          FileCommit commit = FileCommit::inPlace);
  // Closes the file if close() has not (unchecked: the run has ended
  // already); a renamed file not closed is discarded, its target untouched.
  ~FileSink() override;
  void put(std::string_view text) override;
  void flush() override;
  // Flushes and closes the file (a renamed one also synced and renamed over
  // its target). A later put is a fault; a later flush or close does
  // nothing.
  void close() override;
  // Drops a renamed file without giving it its name (a run that ends
  // before its side files are complete); an in-place file is closed.
  void abandon();
  const std::string& name() const { return name_; }

 private:
  FileSink(std::FILE* f, std::string name, std::unique_ptr<ReplacementFile> replacement);
  [[noreturn]] void fail(int err);
  std::FILE* f_;
  std::string name_;
  std::unique_ptr<ReplacementFile> replacement_;  // a renamed file until its commit; else null
};

// The system's text for an error number ("No such file or directory").
std::string systemReason(int err);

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
