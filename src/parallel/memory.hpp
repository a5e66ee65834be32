// How much memory this process may still take.
#pragma once

namespace zav {

// Bytes this process may still allocate: the least of the machine's
// available memory (MemAvailable of /proc/meminfo), what its cgroup's memory
// limit leaves (v2 memory.max less memory.current; v1 limit_in_bytes less
// usage_in_bytes) and what its address-space limit (ulimit -v) leaves beside
// its present size. 0 when none of them can be read.
long long availableMemory();

}  // namespace zav
