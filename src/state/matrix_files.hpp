// The matrix files: sequential files of binary records on units 11 to 16,
// rewound, read, written and backspaced record by record (solve/matrix_files).
#pragma once

#include <array>
#include <string>

namespace zav {

inline constexpr int kFirstMatrixUnit = 11;
inline constexpr int kLastMatrixUnit = 16;

// One matrix file. The file is created without a name in the scratch
// directory when its unit is first used (or, where the file system cannot,
// its name is removed at once): only the descriptor keeps it, so it
// disappears with the process however the process ends.
// On disk a record is its length in bytes (8 bytes), its data, and the
// length again, so that a backspace can find the start of the record before
// the position.
struct MatrixFile {
  int fd = -1;        // -1 until the unit is first used
  std::string path;   // the name it was created under, for messages
  long long pos = 0;  // byte offset of the next record
  long long end = 0;  // byte offset just past the last record written

  MatrixFile() = default;
  MatrixFile(const MatrixFile&) = delete;
  MatrixFile& operator=(const MatrixFile&) = delete;
  ~MatrixFile();
};

// Record of the matrix files of one run.
struct MatrixFiles {
  std::array<MatrixFile, kLastMatrixUnit - kFirstMatrixUnit + 1> unit;  // unit[u - 11] is unit u
  long long bytesWritten = 0;  // record data written and read since the run began
  long long bytesRead = 0;
};

}  // namespace zav
