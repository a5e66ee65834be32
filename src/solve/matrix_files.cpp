// rewindUnit, backspaceUnit, writeRecord, readRecord, blckot, blckin: the
// matrix files.
//
// On disk a record is its data length in bytes (8 bytes), the data, and the
// length again. The logical end of a file is kept with the unit: a write
// makes its record the last one, as on a sequential file, without
// truncating the bytes behind it, which later writes reuse.
#include "solve/matrix_files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "listing/stop.hpp"
#include "state/numbers.hpp"
#include "state/state.hpp"

namespace zav {

MatrixFile::~MatrixFile() {
  if (fd >= 0) ::close(fd);
}

namespace {

using Length = std::int64_t;  // the length fields around each record
constexpr long long kFrame = static_cast<long long>(sizeof(Length));

// The directory of the matrix files: --scratch, else TMPDIR, else /tmp.
std::string scratchDirectory(const State& st) {
  if (!st.options.scratch.empty()) return st.options.scratch;
  const char* tmp = std::getenv("TMPDIR");
  if (tmp != nullptr && *tmp != '\0') return tmp;
  return "/tmp";
}

// The unit's file, created on first use.
MatrixFile& unitFile(State& st, int unit) {
  if (unit < kFirstMatrixUnit || unit > kLastMatrixUnit) {
    throw std::logic_error("matrix file unit " + std::to_string(unit) + " outside 11..16");
  }
  MatrixFile& f = st.mfiles.unit[static_cast<std::size_t>(unit - kFirstMatrixUnit)];
  if (f.fd >= 0) return f;
  const std::string dir = scratchDirectory(st);
  const std::string pattern = dir + "/zav2d-unit" + std::to_string(unit) + "-XXXXXX";
  // A file without a name from the start (O_TMPFILE): no signal can come
  // between its creation and the removal of its name. Where the file system
  // cannot create one, mkostemp and an immediate unlink.
  int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    std::string name = pattern;
    fd = ::mkostemp(name.data(), O_CLOEXEC);  // mode 0600
    if (fd >= 0 && ::unlink(name.c_str()) != 0) {
      const int err = errno;
      ::close(fd);
      stopWith(st.listing(), "(///,10X,'ERROR - CANNOT REMOVE THE NAME OF MATRIX FILE ',A,' (UNIT',I3,') - ',A)", name,
               unit, std::strerror(err));
    }
  }
  if (fd < 0) {
    const int err = errno;
    stopWith(st.listing(), "(///,10X,'ERROR - CANNOT CREATE MATRIX FILE ',A,' FOR UNIT',I3,' - ',A)", pattern, unit,
             std::strerror(err));
  }
  f.fd = fd;
  f.path = pattern;
  f.pos = 0;
  f.end = 0;
  return f;
}

[[noreturn]] void writeFailed(State& st, const MatrixFile& f, int unit, const std::string& cause) {
  stopWith(st.listing(), "(///,10X,'ERROR - CANNOT WRITE MATRIX FILE ',A,' (UNIT',I3,') - ',A)", f.path, unit, cause);
}

[[noreturn]] void readFailed(State& st, const MatrixFile& f, int unit, const std::string& cause) {
  stopWith(st.listing(), "(///,10X,'ERROR - CANNOT READ MATRIX FILE ',A,' (UNIT',I3,') - ',A)", f.path, unit, cause);
}

// Writes all n bytes at offset off; a refusal stops the run.
void writeAll(State& st, const MatrixFile& f, int unit, const void* data, long long n, long long off) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t w = ::pwrite(f.fd, p, static_cast<std::size_t>(n), static_cast<off_t>(off));
    if (w < 0) {
      if (errno == EINTR) continue;
      writeFailed(st, f, unit, std::strerror(errno));
    }
    if (w == 0) writeFailed(st, f, unit, "the system accepted no more bytes");
    p += w;
    off += w;
    n -= w;
  }
}

// Reads all n bytes at offset off; a refusal or a file ending early stops
// the run.
void readAll(State& st, const MatrixFile& f, int unit, void* data, long long n, long long off) {
  char* p = static_cast<char*>(data);
  while (n > 0) {
    const ssize_t r = ::pread(f.fd, p, static_cast<std::size_t>(n), static_cast<off_t>(off));
    if (r < 0) {
      if (errno == EINTR) continue;
      readFailed(st, f, unit, std::strerror(errno));
    }
    if (r == 0) readFailed(st, f, unit, "the file ends inside a record");
    p += r;
    off += r;
    n -= r;
  }
}

// The entries (i1+1)/2 .. (i2+1)/2 of a block record: first entry, count.
struct EntryRange {
  long first;  // counted from 1
  long count;
};
EntryRange halvesToEntries(long i1, long i2) {
  const long first = (i1 + 1) / 2;
  const long last = (i2 + 1) / 2;
  if (first < 1 || last < first - 1) {
    throw std::logic_error("block record bounds " + std::to_string(i1) + ".." + std::to_string(i2));
  }
  return {first, last - first + 1};
}

}  // namespace

void rewindUnit(State& st, int unit) { unitFile(st, unit).pos = 0; }

void backspaceUnit(State& st, int unit) {
  MatrixFile& f = unitFile(st, unit);
  if (f.pos <= 0) return;
  Length len = 0;
  readAll(st, f, unit, &len, kFrame, f.pos - kFrame);
  f.pos -= len + 2 * kFrame;
}

void writeRecord(State& st, int unit, const cx* a, long count) {
  MatrixFile& f = unitFile(st, unit);
  const Length len = static_cast<Length>(count) * static_cast<Length>(sizeof(cx));
  writeAll(st, f, unit, &len, kFrame, f.pos);
  writeAll(st, f, unit, a, len, f.pos + kFrame);
  writeAll(st, f, unit, &len, kFrame, f.pos + kFrame + len);
  f.pos += len + 2 * kFrame;
  f.end = f.pos;
  st.mfiles.bytesWritten += len;
}

bool readRecord(State& st, int unit, cx* a, long count) {
  MatrixFile& f = unitFile(st, unit);
  if (f.pos >= f.end) return false;
  Length len = 0;
  readAll(st, f, unit, &len, kFrame, f.pos);
  const Length want = static_cast<Length>(count) * static_cast<Length>(sizeof(cx));
  if (want > len) {
    // Every reader knows the size of the records it wrote: a fault of the program.
    throw std::logic_error("matrix file unit " + std::to_string(unit) + ": a record of " + std::to_string(len) +
                           " bytes read as " + std::to_string(want));
  }
  readAll(st, f, unit, a, want, f.pos + kFrame);
  f.pos += len + 2 * kFrame;
  st.mfiles.bytesRead += want;
  return true;
}

void blckot(State& st, const cx* a, int unit, long i1, long i2) {
  const EntryRange r = halvesToEntries(i1, i2);
  writeRecord(st, unit, a + (r.first - 1), r.count);
}

void blckin(State& st, cx* a, int unit, long i1, long i2, int nblks, int neof) {
  const EntryRange r = halvesToEntries(i1, i2);
  for (int k = 1; k <= nblks; ++k) {
    if (!readRecord(st, unit, a + (r.first - 1), r.count)) {
      stopWith(st.listing(), "(13H  EOF ON UNIT,I3,9H  NBLKS= ,I3,8H  NEOF= ,I5)", unit, nblks, neof);
    }
  }
}

}  // namespace zav
