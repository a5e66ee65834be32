// How much memory this process may still take, and the failure to get it.
#pragma once

#include <stdexcept>
#include <string>

namespace zav {

// An allocation the run could not make, by what it was for ("the run's
// state (1.2 GB)", "the stacks of 15 threads"): the run ends with status 1
// and a message naming it, never with an abort.
// what() is "out of memory: cannot hold " and that name.
struct OutOfMemory : std::runtime_error {
  explicit OutOfMemory(const std::string& held) : std::runtime_error("out of memory: cannot hold " + held) {}
};

// Bytes this process may still allocate: the least of the machine's
// available memory (MemAvailable of /proc/meminfo), what its cgroup's memory
// limit leaves (v2 memory.max less memory.current; v1 limit_in_bytes less
// usage_in_bytes) and what its address-space limit (ulimit -v) leaves beside
// its present size. 0 when none of them can be read.
long long availableMemory();

}  // namespace zav
