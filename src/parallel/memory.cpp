#include "parallel/memory.hpp"

#include <sys/resource.h>

#include <algorithm>
#include <fstream>
#include <string>

namespace zav {
namespace {

// The first whole number in the file, -1 when there is none ("max" in a
// cgroup file means no limit).
long long numberIn(const char* path) {
  std::ifstream f(path);
  long long v = -1;
  if (!(f >> v)) return -1;
  return v;
}

// The value in kB of the line "key: N kB" of a /proc file, in bytes; -1 when
// it is missing.
long long procKib(const char* path, const std::string& key) {
  std::ifstream f(path);
  std::string line;
  while (std::getline(f, line)) {
    if (line.compare(0, key.size(), key) != 0) continue;
    try {
      return std::stoll(line.substr(key.size())) * 1024;
    } catch (...) {
      return -1;
    }
  }
  return -1;
}

// What the cgroup's memory limit leaves; -1 without a limit.
long long cgroupRoom() {
  long long limit = numberIn("/sys/fs/cgroup/memory.max");
  long long used = numberIn("/sys/fs/cgroup/memory.current");
  if (limit < 0) {
    limit = numberIn("/sys/fs/cgroup/memory/memory.limit_in_bytes");
    used = numberIn("/sys/fs/cgroup/memory/memory.usage_in_bytes");
  }
  // cgroup v1 writes a page-rounded 2^63 for "no limit".
  if (limit < 0 || limit >= (1LL << 62)) return -1;
  return limit > used ? limit - std::max(used, 0LL) : 0;
}

// What the address-space limit leaves beside the present size; -1 without
// a limit.
long long addressSpaceRoom() {
  rlimit rl{};
  if (getrlimit(RLIMIT_AS, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY) return -1;
  const long long limit = static_cast<long long>(rl.rlim_cur);
  const long long size = procKib("/proc/self/status", "VmSize:");
  return limit > size ? limit - std::max(size, 0LL) : 0;
}

}  // namespace

long long availableMemory() {
  long long room = -1;
  for (const long long r : {procKib("/proc/meminfo", "MemAvailable:"), cgroupRoom(), addressSpaceRoom()}) {
    if (r >= 0 && (room < 0 || r < room)) room = r;
  }
  return room < 0 ? 0 : room;
}

}  // namespace zav
