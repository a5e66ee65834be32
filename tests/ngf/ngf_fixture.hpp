// In-process runs of decks that write and read NGF files. NGF file names on
// cards are upper-cased, so every test works in a fresh directory of its own
// made the working directory for the test's duration, and names its files
// relative to it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <complex>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "listing/stop.hpp"
#include "run/driver.hpp"
#include "state/numbers.hpp"
#include "state/state.hpp"
#include "support/process.hpp"
#include "support/state_fixture.hpp"

namespace zav::testing {

struct DeckRun {
  std::unique_ptr<MemoryRun> run;
  int status = 0;
  State& st() { return *run->st; }
  std::vector<std::string> lines() const { return run->lines(); }
  // The last line that holds more than blanks.
  std::string last() const {
    const auto l = lines();
    for (auto it = l.rbegin(); it != l.rend(); ++it) {
      if (it->find_first_not_of(' ') != std::string::npos) return *it;
    }
    return {};
  }
};

class NgfDir : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    old_ = std::filesystem::current_path();
    dir_ = std::filesystem::temp_directory_path() /
           (std::string("zav_ngf_") + info->test_suite_name() + "_" + info->name() + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }

  // Runs a deck in this process with a matrix area of `core` entries and
  // the matrix files in the test's directory; an error stop gives status 1.
  static DeckRun runText(const std::string& deck, int core = kIresrv) {
    DeckRun r;
    r.run = std::make_unique<MemoryRun>(deck);
    r.run->st->options.core = core;
    r.run->st->options.scratch = std::filesystem::current_path().string();
    try {
      runDeck(*r.run->st);
    } catch (const RunStop&) {
      r.status = 1;
    }
    return r;
  }

  std::filesystem::path dir_, old_;
};

// The records of an NGF file image, read with the framing alone: each
// payload between its two 32-bit little-endian byte counts. ok is false when
// the image does not split into whole records.
struct Records {
  std::vector<std::string> payload;
  bool ok = true;
};

inline Records splitRecords(const std::string& image) {
  Records r;
  std::size_t at = 0;
  while (at < image.size()) {
    std::uint32_t head = 0, tail = 0;
    if (image.size() - at < 8) return r.ok = false, r;
    std::memcpy(&head, image.data() + at, 4);
    if (image.size() - at - 8 < head) return r.ok = false, r;
    std::memcpy(&tail, image.data() + at + 4 + head, 4);
    if (tail != head) return r.ok = false, r;
    r.payload.push_back(image.substr(at + 4, head));
    at += 8 + head;
  }
  return r;
}

// The item of type T at byte offset `at` of a payload.
template <class T>
T item(const std::string& payload, std::size_t at) {
  T v{};
  std::memcpy(&v, payload.data() + at, sizeof(T));
  return v;
}

}  // namespace zav::testing
