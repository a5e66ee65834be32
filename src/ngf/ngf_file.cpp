// gfout and gfil: writing and reading the NGF file.
#include "ngf/ngf_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ground/ground.hpp"
#include "listing/replacement.hpp"
#include "listing/stop.hpp"
#include "ngf/ngf_units.hpp"
#include "solve/matrix_files.hpp"
#include "solve/storage.hpp"
#include "state/end_join.hpp"
#include "state/numbers.hpp"
#include "state/state.hpp"

namespace zav {

static_assert(std::endian::native == std::endian::little, "the NGF file holds the machine's little-endian form");

namespace {

constexpr int kNgfUnit = 20;                  // the unit number the file line shows
constexpr int kForwardFactors = 13;           // factors on files, in the order of the forward pass
constexpr int kReverseFactors = 14;           // and in reverse order, for the backward pass
constexpr int kCommentItems = 19;             // four-character items of one comment line
constexpr std::size_t kCommentItemBytes = 8;  // each stored as 4 characters and 4 blanks
constexpr std::size_t kRecord1Bytes = 10 * 4 + 6 * 8;
constexpr std::size_t kRecord13Bytes = 8 * 4;
constexpr std::size_t kCommentBytes = kCommentLines * kCommentItems * kCommentItemBytes;

// ---------------------------------------------------------------------------
// The checksum of the file.
//
// Every byte of the file (the framing counts included) goes into one 64-bit
// sum, in file order, except the 20 bytes that hold it: the blank halves of
// the last five comment items of record 16, which every reader of the
// layout skips (a comment item is 4 characters and 4 blanks). There the
// writer puts "SUM:" and the sum as 16 hexadecimal digits, once the whole
// file is written; in the sum those bytes count as blanks. A file of an
// earlier version has blanks there: it is read unchecked, with a note.

constexpr std::size_t kSumItems = 5;              // comment items whose blank halves hold the sum
constexpr std::size_t kSumBytes = kSumItems * 4;  // "SUM:" and 16 hexadecimal digits
constexpr std::string_view kSumMark = "SUM:";

// A word-wise mixing sum: each 8-byte word (the last one padded with zeros)
// is xored in, then the sum rotated and multiplied by an odd constant. Each
// step is a bijection of the sum for a given word, so a change of one word
// (one bit flipped anywhere) always changes the result.
class FileSum {
 public:
  void add(const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) {
      word_ |= static_cast<std::uint64_t>(p[i]) << (8 * fill_);
      if (++fill_ == 8) mix();
    }
  }
  void addBlanks(std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) add(" ", 1);
  }
  std::uint64_t value() {
    if (fill_ > 0) mix();
    return sum_;
  }

 private:
  void mix() {
    sum_ = std::rotl(sum_ ^ word_, 29) * 0x9E3779B97F4A7C15ull;
    word_ = 0;
    fill_ = 0;
  }
  std::uint64_t sum_ = 0x5A41562D32440001ull;
  std::uint64_t word_ = 0;
  int fill_ = 0;
};

std::string hex16(std::uint64_t v) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string s(16, '0');
  for (int i = 15; i >= 0; --i, v >>= 4) s[static_cast<std::size_t>(i)] = kDigits[v & 15];
  return s;
}

// Where the sum's bytes lie in record 16's payload: the blank halves of the
// last kSumItems comment items, at these offsets from the payload's start.
std::vector<std::size_t> sumOffsets(std::size_t commentStart) {
  std::vector<std::size_t> at;
  const std::size_t items = static_cast<std::size_t>(kCommentLines) * kCommentItems;
  for (std::size_t k = items - kSumItems; k < items; ++k) at.push_back(commentStart + k * kCommentItemBytes + 4);
  return at;
}

// ---------------------------------------------------------------------------
// Payloads.

// One record's payload being built.
class PayloadOut {
 public:
  void i32(int v) { raw(&v, 4); }
  void f64(double v) { raw(&v, 8); }
  void c128(cx v) {
    f64(v.real());
    f64(v.imag());
  }
  void text(std::string_view s) { bytes_.append(s); }
  const std::string& bytes() const { return bytes_; }

 private:
  void raw(const void* p, std::size_t n) { bytes_.append(static_cast<const char*>(p), n); }
  std::string bytes_;
};

// One record's payload being read; its length was checked against what the
// record must hold before any item is taken.
class PayloadIn {
 public:
  explicit PayloadIn(std::string b) : bytes_(std::move(b)) {}
  int i32() {
    std::int32_t v;
    take(&v, 4);
    return v;
  }
  double f64() {
    double v;
    take(&v, 8);
    return v;
  }
  cx c128() {
    const double re = f64();
    return {re, f64()};
  }
  std::string text(std::size_t n) {
    if (n > bytes_.size() - at_) throw std::logic_error("NGF payload read past its end");
    std::string s = bytes_.substr(at_, n);
    at_ += n;
    return s;
  }

 private:
  void take(void* p, std::size_t n) {
    if (n > bytes_.size() - at_) throw std::logic_error("NGF payload read past its end");
    std::memcpy(p, bytes_.data() + at_, n);
    at_ += n;
  }
  std::string bytes_;
  std::size_t at_ = 0;
};

// ---------------------------------------------------------------------------
// Writing.

// The file being written: a temporary file beside the target, renamed over
// it by commit() once everything is written and on disk. Destroyed without a
// commit (a stop during the write), it removes the temporary file.
class NgfOut {
 public:
  NgfOut(State& st, std::string target) : st_(st), target_(std::move(target)), memory_(st.io.ngf_memory) {
    if (memory_ != nullptr) return;
    // Never the deck or another output of the run (the names on the WG
    // cards are checked before the run; this catches any the check missed).
    if (std::string reason; !st.io.files.mayWrite(target_, "NGF file", reason)) {
      stopWith(st.listing(), "(/,' ERROR - N.G.F. FILE ',A,' IS NOT WRITTEN - ',A)", target_, reason);
    }
    int err = 0;
    if (!file_.open(target_, err)) fail("CANNOT BE CREATED", err);
    fd_ = file_.fd();
  }
  NgfOut(const NgfOut&) = delete;
  NgfOut& operator=(const NgfOut&) = delete;

  void record(const PayloadOut& p) { record(p.bytes().data(), p.bytes().size()); }

  // The next record will hold the sum at these payload offsets (blanks now).
  void sumGoesAt(const std::vector<std::size_t>& payloadOffsets) {
    for (std::size_t o : payloadOffsets) sumAt_.push_back(pos_ + 4 + o);
  }

  // One record of n bytes from memory.
  void record(const void* data, std::size_t n) {
    if (n > 0x7fffffffu) throw std::logic_error("NGF record of " + std::to_string(n) + " bytes");
    const std::uint32_t count = static_cast<std::uint32_t>(n);
    put(&count, 4);
    put(data, n);
    put(&count, 4);
  }

  void commit() {
    const std::string text = std::string(kSumMark) + hex16(sum_.value());
    for (std::size_t k = 0; k < sumAt_.size(); ++k) patch(sumAt_[k], text.data() + 4 * k, 4);
    if (memory_ != nullptr) {
      (*memory_)[target_] = std::move(image_);
      return;
    }
    int err = 0;
    if (!file_.commit(err)) fail("CANNOT REPLACE THE FILE OF THAT NAME", err);
    fd_ = -1;
  }

 private:
  // Writes the sum's bytes over the blanks at file offset `at`.
  void patch(std::size_t at, const char* bytes, std::size_t n) {
    if (memory_ != nullptr) {
      image_.replace(at, n, bytes, n);
      return;
    }
    while (n > 0) {
      const ssize_t w = ::pwrite(fd_, bytes, n, static_cast<off_t>(at));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) fail("CANNOT BE WRITTEN", errno);
      bytes += w;
      at += static_cast<std::size_t>(w);
      n -= static_cast<std::size_t>(w);
    }
  }

  void put(const void* data, std::size_t n) {
    sum_.add(data, n);  // the sum's own bytes are blanks when they pass here
    pos_ += n;
    const char* p = static_cast<const char*>(data);
    if (memory_ != nullptr) {
      image_.append(p, n);
      return;
    }
    while (n > 0) {
      const ssize_t w = ::write(fd_, p, std::min<std::size_t>(n, std::size_t{1} << 26));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) fail("CANNOT BE WRITTEN", errno);
      p += w;
      n -= static_cast<std::size_t>(w);
    }
  }

  [[noreturn]] void fail(const char* what, int err) {
    const std::string cause = err != 0 ? std::strerror(err) : "unknown cause";
    stopWith(st_.listing(), "(/,' ERROR - N.G.F. FILE ',A,' ',A,/,10X,A)", target_, what, cause);
  }

  State& st_;
  std::string target_;
  std::map<std::string, std::string>* memory_;  // the store of a harness, else null
  std::string image_;                           // the file being built for that store
  ReplacementFile file_;                        // the file on disk until it replaces the target
  int fd_ = -1;
  std::size_t pos_ = 0;             // bytes written so far
  FileSum sum_;                     // of those bytes
  std::vector<std::size_t> sumAt_;  // file offsets of the sum's four-byte pieces
};

// ---------------------------------------------------------------------------
// Reading.

// The counts of record 1 and what follows from them.
struct Counts {
  int n = 0, np = 0, m = 0, mp = 0;
  int neq = 0, npeq = 0, nop = 0;
};

// Everything the file holds but the matrix, read and checked before any of
// it is stored.
struct NgfImage {
  Counts c;
  double wavlen = 0, freq = 0;
  int symflag = 0, gndkind = 1, gndmethod = 0, nradial = 0;
  double epsr = 0, sig = 0, scrlen = 0, scrrad = 0;
  int loads = 0, comments = 1;
  std::vector<double> seg[8];  // centres x, y, z, seglen, segrad, dirx, diry, dirz
  std::vector<int> conn1, conn2, itag;
  std::vector<cx> zload;
  std::vector<double> pat[11];  // patch arrays of records 8 to 12, see readPatches
  int plan[8] = {};
  Ggrid grid;  // record 14, with the Sommerfeld ground
  std::vector<cx> symtab;
  std::vector<int> pivots;
  std::string comment;  // 5 lines of 76 characters
};

class NgfIn {
 public:
  NgfIn(State& st, std::string name) : st_(st), name_(std::move(name)) {}

  bool open() {
    if (st_.io.ngf_memory != nullptr) {
      const auto it = st_.io.ngf_memory->find(name_);
      if (it == st_.io.ngf_memory->end()) return false;
      in_ = std::make_unique<std::istringstream>(it->second);
    } else {
      auto f = std::make_unique<std::ifstream>(name_, std::ios::binary);
      if (!f->is_open()) return false;
      in_ = std::move(f);
    }
    return true;
  }

  // The next record, which must hold exactly `bytes` bytes.
  PayloadIn record(int no, std::size_t bytes) {
    std::string b(bytes, '\0');
    readRecord(no, b.data(), bytes);
    return PayloadIn(std::move(b));
  }

  // The next record read straight into memory: exactly `bytes` bytes.
  void readRecord(int no, void* into, std::size_t bytes) {
    const std::uint32_t head = count(no, "ITS LENGTH");
    if (head != bytes) {
      bad(no, "HOLDS " + std::to_string(head) + " BYTES, EXPECTED " + std::to_string(bytes));
    }
    if (!take(into, bytes)) bad(no, "IS CUT SHORT (THE FILE ENDS INSIDE IT)");
    const std::uint32_t tail = count(no, "ITS CLOSING LENGTH");
    if (tail != head) bad(no, "IS CORRUPTED (ITS CLOSING LENGTH DIFFERS FROM ITS OPENING LENGTH)");
  }

  void expectEnd(int last) {
    if (in_->peek() != std::char_traits<char>::eof()) bad(last, "IS FOLLOWED BY DATA THAT BELONG TO NO RECORD");
  }

  // The next record holds the sum at these payload offsets: their bytes
  // count as blanks in the sum, and are kept to be compared at the end.
  void sumComesAt(const std::vector<std::size_t>& payloadOffsets) {
    for (std::size_t o : payloadOffsets) sumAt_.push_back(pos_ + 4 + o);
  }

  // After the last record: false when the file holds no sum (an earlier
  // version wrote it); a sum that differs from the bytes read refuses it.
  bool checkSum(int last) {
    if (stored_.substr(0, kSumMark.size()) != kSumMark) return false;
    const std::string want = stored_.substr(kSumMark.size());
    const std::string got = hex16(sum_.value());
    if (want != got) {
      bad(last, "ENDS A FILE WHOSE CHECKSUM FAILS (" + got + ", THE FILE SAYS " + want + ") - THE FILE IS DAMAGED");
    }
    return true;
  }

  [[noreturn]] void bad(int no, const std::string& what) {
    stopWith(st_.listing(), "(/,' ERROR - N.G.F. FILE ',A,/,10X,'RECORD',I4,1X,A)", name_, no, what);
  }

 private:
  std::uint32_t count(int no, const char* which) {
    std::uint32_t v = 0;
    if (!take(&v, 4)) bad(no, std::string("IS MISSING OR CUT SHORT (THE FILE ENDS BEFORE ") + which + ")");
    return v;
  }

  // Reads n bytes; false when the file ends first. Every byte read goes
  // into the sum, those of the sum itself as blanks.
  bool take(void* into, std::size_t n) {
    in_->read(static_cast<char*>(into), static_cast<std::streamsize>(n));
    const auto got = static_cast<std::size_t>(in_->gcount());
    const char* p = static_cast<const char*>(into);
    for (std::size_t k = 0; k < sumAt_.size(); ++k) {
      const std::size_t at = sumAt_[k];
      if (at >= pos_ && at + 4 <= pos_ + got) stored_.append(p + (at - pos_), 4);
    }
    std::size_t done = 0;
    for (std::size_t at : sumAt_) {
      if (at < pos_ + done || at + 4 > pos_ + got) continue;
      sum_.add(p + done, at - pos_ - done);
      sum_.addBlanks(4);
      done = at - pos_ + 4;
    }
    sum_.add(p + done, got - done);
    pos_ += got;
    return got == n;
  }

  State& st_;
  std::string name_;
  std::unique_ptr<std::istream> in_;
  std::size_t pos_ = 0;             // bytes read so far
  FileSum sum_;                     // of those bytes
  std::vector<std::size_t> sumAt_;  // file offsets of the sum's four-byte pieces
  std::string stored_;              // what the file holds there
};

std::vector<double> reals(PayloadIn& p, int n) {
  std::vector<double> v(static_cast<std::size_t>(n));
  for (double& x : v) x = p.f64();
  return v;
}

std::vector<int> ints(PayloadIn& p, int n) {
  std::vector<int> v(static_cast<std::size_t>(n));
  for (int& x : v) x = p.i32();
  return v;
}

bool allFinite(const std::vector<double>& v) {
  return std::all_of(v.begin(), v.end(), [](double x) { return std::isfinite(x); });
}

bool allFinite(const cx* v, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (!std::isfinite(v[i].real()) || !std::isfinite(v[i].imag())) return false;
  }
  return true;
}

// Record 1, checked against the capacities before anything that depends on
// it is read.
void readRecord1(NgfIn& in, NgfImage& g, const State& st) {
  PayloadIn p = in.record(1, kRecord1Bytes);
  Counts& c = g.c;
  c.n = p.i32();
  c.np = p.i32();
  c.m = p.i32();
  c.mp = p.i32();
  g.wavlen = p.f64();
  g.freq = p.f64();
  g.symflag = p.i32();
  g.gndkind = p.i32();
  g.gndmethod = p.i32();
  g.nradial = p.i32();
  g.epsr = p.f64();
  g.sig = p.f64();
  g.scrlen = p.f64();
  g.scrrad = p.f64();
  g.loads = p.i32();
  g.comments = p.i32();

  const long long slots = static_cast<long long>(c.n) + c.m;
  if (c.n < 0 || c.m < 0 || slots > st.data.nslots) {
    in.bad(1, "COUNTS " + std::to_string(c.n) + " SEGMENTS AND " + std::to_string(c.m) + " PATCHES, EXPECTED 0 TO " +
                  std::to_string(st.data.nslots) + " IN ALL");
  }
  if (slots == 0) in.bad(1, "COUNTS NO SEGMENT AND NO PATCH");
  const long long neq = c.n + 2LL * c.m;
  const long long npeq = c.np + 2LL * c.mp;
  if (c.np < 0 || c.np > c.n || c.mp < 0 || c.mp > c.m || npeq <= 0 || neq % npeq != 0 || (c.n == 0) != (c.np == 0) ||
      (c.m == 0) != (c.mp == 0) || c.np * (neq / npeq) != c.n || c.mp * (neq / npeq) != c.m ||
      neq / npeq > kMaxSections) {
    in.bad(1, "HOLDS SYMMETRIC SECTIONS OF " + std::to_string(c.np) + " SEGMENTS AND " + std::to_string(c.mp) +
                  " PATCHES THAT DO NOT DIVIDE THE STRUCTURE INTO 1 TO 16 EQUAL SECTIONS");
  }
  c.neq = static_cast<int>(neq);
  c.npeq = static_cast<int>(npeq);
  c.nop = c.neq / c.npeq;
  if (!(g.wavlen > 0.0) || !std::isfinite(g.wavlen) || !(g.freq > 0.0) || !std::isfinite(g.freq)) {
    in.bad(1, "HOLDS A WAVELENGTH OR FREQUENCY THAT IS NOT A POSITIVE NUMBER");
  }
  if (g.gndkind < 1 || g.gndkind > 2 || g.gndmethod < 0 || g.gndmethod > 2 || g.nradial < 0 ||
      !allFinite({g.epsr, g.sig, g.scrlen, g.scrrad})) {
    in.bad(1, "HOLDS GROUND PARAMETERS OUTSIDE THEIR RANGES");
  }
  if (g.loads < 0 || g.comments < 1 || g.comments > kCommentLines) {
    in.bad(1, "HOLDS A LOAD COUNT OR COMMENT COUNT OUTSIDE ITS RANGE");
  }
}

void readSegments(NgfIn& in, NgfImage& g) {
  const int n = g.c.n;
  if (n == 0) return;
  const auto n8 = static_cast<std::size_t>(n) * 8;
  const auto n4 = static_cast<std::size_t>(n) * 4;
  {
    PayloadIn p = in.record(2, 3 * n8);
    for (int k = 0; k < 3; ++k) g.seg[k] = reals(p, n);
  }
  {
    PayloadIn p = in.record(3, 3 * n8);
    for (int k = 3; k < 6; ++k) g.seg[k] = reals(p, n);
  }
  {
    PayloadIn p = in.record(4, 2 * n8);
    for (int k = 6; k < 8; ++k) g.seg[k] = reals(p, n);
  }
  for (int k = 0; k < 8; ++k) {
    if (!allFinite(g.seg[k])) in.bad(2 + k / 3, "HOLDS SEGMENT DATA THAT ARE NOT FINITE NUMBERS");
  }
  {
    PayloadIn p = in.record(5, 2 * n4);
    g.conn1 = ints(p, n);
    g.conn2 = ints(p, n);
  }
  auto codeOk = [&](int code) {
    const EndJoin j = joinFromStoredCode(code, n);
    return j.onPatch() ? j.patch <= g.c.m : j.code >= -n && j.code <= n;
  };
  for (int i = 0; i < n; ++i) {
    if (!codeOk(g.conn1[static_cast<std::size_t>(i)]) || !codeOk(g.conn2[static_cast<std::size_t>(i)])) {
      in.bad(5, "GIVES SEGMENT " + std::to_string(i + 1) + " A CONNECTION TO NO SEGMENT OR PATCH OF THE FILE");
    }
  }
  {
    PayloadIn p = in.record(6, n4);
    g.itag = ints(p, n);
  }
  if (g.loads > 0) {
    PayloadIn p = in.record(7, 2 * n8);
    g.zload.resize(static_cast<std::size_t>(n));
    for (cx& z : g.zload) z = p.c128();
    if (!allFinite(g.zload.data(), g.zload.size())) in.bad(7, "HOLDS LOADS THAT ARE NOT FINITE NUMBERS");
  }
}

// Patch records 8 to 12, eleven arrays over the patch slots in order:
// centres x, y, z; tan1x, patarea, tan1y; tan1z, normsign; tan2x, tan2y;
// tan2z.
void readPatches(NgfIn& in, NgfImage& g) {
  const int m = g.c.m;
  if (m == 0) return;
  const int arraysOf[5] = {3, 3, 2, 2, 1};
  int a = 0;
  for (int r = 0; r < 5; ++r) {
    PayloadIn p = in.record(8 + r, static_cast<std::size_t>(arraysOf[r]) * static_cast<std::size_t>(m) * 8);
    for (int k = 0; k < arraysOf[r]; ++k, ++a) {
      g.pat[a] = reals(p, m);
      if (!allFinite(g.pat[a])) in.bad(8 + r, "HOLDS PATCH DATA THAT ARE NOT FINITE NUMBERS");
    }
  }
}

// Whether count blocks of per columns, last columns in the last, split n
// columns as a plan makes them.
bool blocksSplit(int count, int per, int last, int n) {
  return per >= 1 && per <= n && count == (n - 1) / per + 1 && last == (n - 1) % per + 1;
}

// Record 13, the storage plan of the saved matrix, checked against the
// counts and against the matrix area of this run (--core): the matrix, or
// in the file cases the one block or mode matrix a solve holds, must fit.
void readPlan(NgfIn& in, NgfImage& g, const State& st) {
  PayloadIn p = in.record(13, kRecord13Bytes);
  for (int& v : g.plan) v = p.i32();
  const int matcase = g.plan[0], nblocks = g.plan[1], colsblk = g.plan[2], colslast = g.plan[3];
  const int nblksym = g.plan[4], colssym = g.plan[5], colslsym = g.plan[6], imat = g.plan[7];
  const int neq = g.c.neq, npeq = g.c.npeq;
  const bool symmetric = g.c.nop > 1;
  if (matcase < 1 || matcase > 5) in.bad(13, "HOLDS STORAGE CASE " + std::to_string(matcase) + ", EXPECTED 1 TO 5");
  bool fits = false;
  long long entries = 0;  // the imat the plan implies
  switch (matcase) {
    case 1:
    case 2:
      entries = static_cast<long long>(neq) * npeq;
      fits = symmetric == (matcase == 2) && nblocks == 1;
      break;
    case 3:
      entries = static_cast<long long>(colsblk) * neq;
      fits = !symmetric && blocksSplit(nblocks, colsblk, colslast, neq) && nblksym == nblocks && colssym == colsblk &&
             colslsym == colslast;
      break;
    case 4:
      entries = static_cast<long long>(npeq) * npeq;
      fits = symmetric && blocksSplit(nblocks, colsblk, colslast, npeq) && nblksym == 1 && colssym == npeq &&
             colslsym == npeq;
      break;
    default:
      entries = static_cast<long long>(colssym) * npeq;
      fits =
          symmetric && blocksSplit(nblocks, colsblk, colslast, npeq) && blocksSplit(nblksym, colssym, colslsym, npeq);
  }
  if (!fits || imat != entries) {
    in.bad(13, "HOLDS A STORAGE PLAN (CASE " + std::to_string(matcase) + ", " + std::to_string(imat) +
                   " ENTRIES) THAT DOES NOT FIT A MATRIX OF " + std::to_string(neq) + " BY " + std::to_string(npeq));
  }
  if (imat > st.options.core) {
    in.bad(13, "NEEDS A MATRIX AREA OF " + std::to_string(imat) + " ENTRIES, MORE THAN THE " +
                   std::to_string(st.options.core) + " OF THIS RUN (--core)");
  }
}

// The matrix records of a plan in the file cases: their number; each holds
// imat entries (a block, or a mode matrix in case 4).
int fileMatrixRecords(int matcase, int nblocks, int nblksym, int nop) {
  if (matcase == 3) return 2 * nblocks;
  if (matcase == 4) return nop;
  return nop * 2 * nblksym;
}

constexpr std::size_t kGridComplex = 11 * 10 * 4 + 17 * 5 * 4 + 9 * 8 * 4 + 1;
constexpr std::size_t kGridBytes = kGridComplex * 16 + 12 * 8 + 6 * 4;

// Record 14, the interpolation tables of the Sommerfeld ground. The grid
// definitions are fixed: a file with others is refused, since the tables
// are indexed by them.
void readGrid(NgfIn& in, Ggrid& gr) {
  PayloadIn p = in.record(14, kGridBytes);
  for (cx& z : gr.gtab1) z = p.c128();
  for (cx& z : gr.gtab2) z = p.c128();
  for (cx& z : gr.gtab3) z = p.c128();
  gr.gridepsc = p.c128();
  for (auto* a : {&gr.gr_dr, &gr.gr_dth, &gr.gr_r0, &gr.gr_th0}) {
    for (double& x : *a) x = p.f64();
  }
  for (auto* a : {&gr.gr_nr, &gr.gr_nth}) {
    for (int& x : *a) x = p.i32();
  }
  const Ggrid fixed;
  const bool same = gr.gr_dr == fixed.gr_dr && gr.gr_dth == fixed.gr_dth && gr.gr_r0 == fixed.gr_r0 &&
                    gr.gr_th0 == fixed.gr_th0 && gr.gr_nr == fixed.gr_nr && gr.gr_nth == fixed.gr_nth;
  if (!same) in.bad(14, "HOLDS INTERPOLATION GRIDS OF ANOTHER DEFINITION");
  if (!allFinite(gr.gtab1.data(), gr.gtab1.size()) || !allFinite(gr.gtab2.data(), gr.gtab2.size()) ||
      !allFinite(gr.gtab3.data(), gr.gtab3.size()) || !allFinite(&gr.gridepsc, 1)) {
    in.bad(14, "HOLDS INTERPOLATION TABLES THAT ARE NOT FINITE");
  }
}

void readTail(NgfIn& in, NgfImage& g) {
  if (g.gndmethod == 2) readGrid(in, g.grid);
  const int nop = g.c.nop;
  if (nop > 1) {
    PayloadIn p = in.record(15, static_cast<std::size_t>(nop) * nop * 16);
    g.symtab.resize(static_cast<std::size_t>(nop) * nop);
    for (cx& z : g.symtab) z = p.c128();
    if (!allFinite(g.symtab.data(), g.symtab.size())) in.bad(15, "HOLDS A SYMMETRY TRANSFORM THAT IS NOT FINITE");
  }
  in.sumComesAt(sumOffsets(static_cast<std::size_t>(g.c.neq) * 4));
  PayloadIn p = in.record(16, static_cast<std::size_t>(g.c.neq) * 4 + kCommentBytes);
  g.pivots = ints(p, g.c.neq);
  for (int pv : g.pivots) {
    if (pv < 1 || pv > g.c.npeq) {
      in.bad(16, "HOLDS PIVOT " + std::to_string(pv) + ", EXPECTED 1 TO " + std::to_string(g.c.npeq));
    }
  }
  for (int i = 0; i < kCommentLines * kCommentItems; ++i) g.comment += p.text(kCommentItemBytes).substr(0, 4);
}

// The image into the State: the structure in input form (end points and
// radii in metres, patch centres and areas in metres), then the rest.
void commit(State& st, const NgfImage& g) {
  Data& d = st.data;
  Angl& an = st.angl;
  const Counts& c = g.c;
  d.nsegngf = c.n;
  d.nsegcell = c.np;
  d.npatngf = c.m;
  d.npatcell = c.mp;
  d.nseg = c.n;
  d.npat = c.m;
  d.isegnew = c.n + 1;
  d.ipatnew = c.m + 1;
  d.wavlen = g.wavlen;
  d.symflag = g.symflag;
  st.save.freq_mhz = g.freq;
  st.gnd.gndkind = g.gndkind;
  st.gnd.gndmethod = g.gndmethod;
  st.gnd.nradial = g.nradial;
  st.save.gnd_epsr = g.epsr;
  st.save.gnd_sig = g.sig;
  st.save.screen_len = g.scrlen;
  st.save.screen_rad = g.scrrad;
  st.zload.ngf_loaded = g.loads;
  st.save.comment_count = g.comments;

  const double w = g.wavlen;
  for (int i = 1; i <= c.n; ++i) {
    const auto k = static_cast<std::size_t>(i - 1);
    const double cxw = w * g.seg[0][k], cyw = w * g.seg[1][k], czw = w * g.seg[2][k];
    const double h = w * 0.5 * g.seg[3][k];
    const double dx = g.seg[5][k], dy = g.seg[6][k], dz = g.seg[7][k];
    d.posx[i] = cxw - h * dx;
    d.posy[i] = cyw - h * dy;
    d.posz[i] = czw - h * dz;
    d.seglen[i] = cxw + h * dx;
    d.dirx[i] = cyw + h * dy;
    d.diry[i] = czw + h * dz;
    d.segrad[i] = w * g.seg[4][k];
    an.dirz[i] = dz;
    setEndJoin(d, i, 1, joinFromStoredCode(g.conn1[k], c.n));
    setEndJoin(d, i, 2, joinFromStoredCode(g.conn2[k], c.n));
    d.itag[i] = g.itag[k];
    d.ngfpos[i] = 0;
    if (g.loads > 0) st.zload.seg_load_z[i] = g.zload[k];
  }
  // Patches M..1 in slot order: slot nslots - M + 1 + k holds the k-th value.
  for (int k = 0; k < c.m; ++k) {
    const int s = d.nslots - c.m + 1 + k;
    const auto j = static_cast<std::size_t>(k);
    d.posx[s] = g.pat[0][j] * w;
    d.posy[s] = g.pat[1][j] * w;
    d.posz[s] = g.pat[2][j] * w;
    d.tan1x(s) = g.pat[3][j];
    d.patarea(s) = g.pat[4][j] * (w * w);
    d.tan1y(s) = g.pat[5][j];
    d.tan1z(s) = g.pat[6][j];
    an.normsign(s) = g.pat[7][j];
    d.tan2x[s] = g.pat[8][j];
    d.tan2y[s] = g.pat[9][j];
    d.tan2z[s] = g.pat[10][j];
  }

  Matpar& mp = st.matpar;
  mp.matcase = g.plan[0];
  mp.nblocks = g.plan[1];
  mp.colsblk = g.plan[2];
  mp.colslast = g.plan[3];
  mp.nblksym = g.plan[4];
  mp.colssym = g.plan[5];
  mp.colslsym = g.plan[6];
  mp.imat = g.plan[7];
  for (int l = 1; l <= c.nop && c.nop > 1; ++l) {
    for (int k = 1; k <= c.nop; ++k) {
      st.smat.symtab[k][l] = g.symtab[static_cast<std::size_t>((l - 1) * c.nop + (k - 1))];
    }
  }
  if (g.gndmethod == 2) st.ggrid = g.grid;
  for (int i = 1; i <= c.neq; ++i) st.save.pivots[i] = g.pivots[static_cast<std::size_t>(i - 1)];
  for (int l = 1; l <= kCommentLines; ++l) {
    st.csave.comment_text[l] = g.comment.substr(static_cast<std::size_t>(l - 1) * kCommentColumns, kCommentColumns);
  }
}

// The summary of the file just read, from the State it was read into (the
// segment arrays still hold the ends of the segments).
NgfFileRecord fileRecord(const State& st, bool withSegments) {
  const Data& d = st.data;
  const Matpar& mp = st.matpar;
  NgfFileRecord r;
  r.structure = sectionBeingRead(st.tally);  // read at the GF card, in the geometry section
  r.segments = d.nsegngf;
  r.patches = d.npatngf;
  const int neq = d.nsegngf + 2 * d.npatngf;
  const int npeq = d.nsegcell + 2 * d.npatcell;
  r.sections = neq / npeq;
  r.core_storage = mp.imat;
  r.matcase = mp.matcase;
  r.matrix_size = neq * npeq;
  r.freq_mhz = st.save.freq_mhz;
  const Ground ground = groundOf(st);
  r.ground = !ground.present() ? 0 : ground.perfect() ? 1 : ground.sommerfeld() ? 3 : 2;
  r.eps = st.save.gnd_epsr;
  r.sig = st.save.gnd_sig;
  for (int l = 1; l <= st.save.comment_count; ++l) {
    std::string line = st.csave.comment_text[l];
    line.resize(kCommentColumns, ' ');
    r.comments.push_back(std::move(line));
  }
  r.segment_table = withSegments;
  if (withSegments) {
    for (int i = 1; i <= d.nsegngf; ++i) {
      r.segment_ends.push_back({d.posx[i], d.posy[i], d.posz[i], d.seglen[i], d.dirx[i], d.diry[i]});
    }
  }
  return r;
}

// The factors of a matrix on the matrix files, into the NGF file: the blocks
// in forward order (unit 13) and in reverse order (unit 14) as the solve
// reads them, matrix after matrix; in case 4 the factored mode matrices of
// unit 13. Each record passes through the matrix area, imat entries.
void copyFactorFiles(State& st, NgfOut& out, int nop) {
  const Matpar& mp = st.matpar;
  const int matrices = mp.matcase == 3 ? 1 : nop;
  const int forward = mp.matcase == 4 ? 1 : mp.nblksym;
  const int reverse = mp.matcase == 4 ? 0 : mp.nblksym;
  const long entries = mp.imat;
  cx* a = cmatArea(st, entries);
  rewindUnit(st, kForwardFactors);
  rewindUnit(st, kReverseFactors);
  auto copy = [&](int unit) {
    if (!readRecord(st, unit, a, entries)) {
      throw std::logic_error("gfout: matrix file unit " + std::to_string(unit) + " ends before the factors do");
    }
    out.record(a, static_cast<std::size_t>(entries) * sizeof(cx));
  };
  for (int k = 1; k <= matrices; ++k) {
    for (int b = 0; b < forward; ++b) copy(kForwardFactors);
    for (int b = 0; b < reverse; ++b) copy(kReverseFactors);
  }
  rewindUnit(st, kForwardFactors);
  rewindUnit(st, kReverseFactors);
}

}  // namespace

std::string ngfFileName(const State& st) {
  std::string name = st.ngfnam.ngfname;
  const std::size_t last = name.find_last_not_of(' ');
  name.erase(last == std::string::npos ? 0 : last + 1);
  return name;
}

void gfout(State& st) {
  const Data& d = st.data;
  const Angl& an = st.angl;
  const Matpar& mp = st.matpar;
  const int n = d.nseg, m = d.npat;
  const int neq = n + 2 * m;
  const int npeq = d.nsegcell + 2 * d.npatcell;
  // A structure without segments or patches has no matrix to save (and no
  // symmetric section to count the sections by).
  if (npeq == 0) {
    stopWith(st.listing(), "(/,' ERROR - THE STRUCTURE HAS NO SEGMENTS OR PATCHES TO SAVE IN THE N.G.F. FILE')");
  }
  const int nop = neq / npeq;
  NgfOut out(st, ngfFileName(st));

  PayloadOut r1;
  r1.i32(n);
  r1.i32(d.nsegcell);
  r1.i32(m);
  r1.i32(d.npatcell);
  r1.f64(d.wavlen);
  r1.f64(st.save.freq_mhz);
  r1.i32(d.symflag);
  r1.i32(st.gnd.gndkind);
  r1.i32(st.gnd.gndmethod);
  r1.i32(st.gnd.nradial);
  r1.f64(st.save.gnd_epsr);
  r1.f64(st.save.gnd_sig);
  r1.f64(st.save.screen_len);
  r1.f64(st.save.screen_rad);
  r1.i32(st.zload.load_count);
  r1.i32(st.save.comment_count);
  out.record(r1);

  // One record of reals taken from the given segment arrays, slots first..last.
  auto realRecord = [&](std::initializer_list<const Arr1<double, kMaxSlots>*> arrays, int first, int last) {
    PayloadOut p;
    for (const auto* a : arrays) {
      for (int i = first; i <= last; ++i) p.f64((*a)[i]);
    }
    out.record(p);
  };
  if (n > 0) {
    realRecord({&d.posx, &d.posy, &d.posz}, 1, n);
    realRecord({&d.seglen, &d.segrad, &d.dirx}, 1, n);
    realRecord({&d.diry, &an.dirz}, 1, n);
    PayloadOut r5;
    for (const int e : {1, 2}) {
      for (int i = 1; i <= n; ++i) r5.i32(storedCode(endJoin(d, i, e), n));
    }
    out.record(r5);
    PayloadOut r6;
    for (int i = 1; i <= n; ++i) r6.i32(d.itag[i]);
    out.record(r6);
    if (st.zload.load_count > 0) {
      PayloadOut r7;
      for (int i = 1; i <= n; ++i) r7.c128(st.zload.seg_load_z[i]);
      out.record(r7);
    }
  }
  if (m > 0) {
    // The patch views of the slot arrays: patch M (the lowest slot) first.
    const int s1 = d.nslots - m + 1, s2 = d.nslots;
    realRecord({&d.posx, &d.posy, &d.posz}, s1, s2);
    realRecord({&d.seglen, &d.segrad, &d.dirx}, s1, s2);  // tan1x, patarea, tan1y
    realRecord({&d.diry, &an.dirz}, s1, s2);              // tan1z, normsign
    realRecord({&d.tan2x, &d.tan2y}, s1, s2);
    realRecord({&d.tan2z}, s1, s2);
  }
  PayloadOut r13;
  for (int v : {mp.matcase, mp.nblocks, mp.colsblk, mp.colslast, mp.nblksym, mp.colssym, mp.colslsym, mp.imat}) {
    r13.i32(v);
  }
  out.record(r13);
  if (st.gnd.gndmethod == 2) {
    const Ggrid& gr = st.ggrid;
    PayloadOut r14;
    for (cx z : gr.gtab1) r14.c128(z);
    for (cx z : gr.gtab2) r14.c128(z);
    for (cx z : gr.gtab3) r14.c128(z);
    r14.c128(gr.gridepsc);
    for (const auto* a : {&gr.gr_dr, &gr.gr_dth, &gr.gr_r0, &gr.gr_th0}) {
      for (double x : *a) r14.f64(x);
    }
    for (const auto* a : {&gr.gr_nr, &gr.gr_nth}) {
      for (int x : *a) r14.i32(x);
    }
    out.record(r14);
  }
  if (nop > 1) {
    PayloadOut r15;
    for (int l = 1; l <= nop; ++l) {
      for (int k = 1; k <= nop; ++k) r15.c128(st.smat.symtab[k][l]);
    }
    out.record(r15);
  }
  PayloadOut r16;
  for (int i = 1; i <= neq; ++i) r16.i32(st.save.pivots[i]);
  for (int l = 1; l <= kCommentLines; ++l) {
    std::string line = st.csave.comment_text[l];
    line.resize(kCommentColumns, ' ');
    for (int k = 0; k < kCommentItems; ++k) {
      r16.text(std::string_view(line).substr(static_cast<std::size_t>(4 * k), 4));
      r16.text("    ");
    }
  }
  out.sumGoesAt(sumOffsets(static_cast<std::size_t>(neq) * 4));
  out.record(r16);
  if (mp.matcase <= 2) {
    const std::size_t entries = static_cast<std::size_t>(neq) * static_cast<std::size_t>(npeq);
    if (st.cmb.cmat.size() < entries) throw std::logic_error("gfout: the matrix area holds no factored matrix");
    out.record(st.cmb.cmat.data(), entries * sizeof(cx));
  } else {
    copyFactorFiles(st, out, nop);
  }
  out.commit();

  st.reports.publish(&Report::ngfSaved,
                     NgfSavedRecord{.unit = kNgfUnit, .core_storage = mp.imat, .structure = st.tally.structures});
}

void gfil(State& st, int iprt) {
  NgfIn in(st, ngfFileName(st));
  if (!in.open()) {
    stopWith(st.listing(), "(2A)", "ERROR opening NGF-file : ", st.ngfnam.ngfname);
  }
  NgfImage g;
  readRecord1(in, g, st);
  readSegments(in, g);
  readPatches(in, g);
  readPlan(in, g, st);
  readTail(in, g);
  // The matrix: in core one record into the matrix area; else its blocks
  // (or mode matrices), each through the matrix area, to unit 13 in file
  // order, where the solves read them.
  const int matcase = g.plan[0];
  const bool onFiles = matcase > 2;
  const int records = onFiles ? fileMatrixRecords(matcase, g.plan[1], g.plan[4], g.c.nop) : 1;
  const std::size_t entries = static_cast<std::size_t>(g.plan[7]);
  cx* a = cmatArea(st, static_cast<long>(entries));
  if (onFiles) rewindUnit(st, kUnitOldFactors);
  for (int r = 0; r < records; ++r) {
    const int no = 17 + r;
    in.readRecord(no, a, entries * sizeof(cx));
    if (!allFinite(a, entries)) in.bad(no, "HOLDS A MATRIX WITH ENTRIES THAT ARE NOT FINITE NUMBERS");
    if (onFiles) writeRecord(st, kUnitOldFactors, a, static_cast<long>(entries));
  }
  if (onFiles) rewindUnit(st, kUnitOldFactors);
  in.expectEnd(16 + records);
  const bool checked = in.checkSum(16 + records);
  commit(st, g);
  NgfFileRecord r = fileRecord(st, iprt != 0);
  r.checksum = checked;
  r.name = ngfFileName(st);
  st.reports.publish(&Report::ngfFile, r);
}

}  // namespace zav
