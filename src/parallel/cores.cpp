#include "parallel/cores.hpp"

#include <sched.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <thread>

namespace zav {
namespace {

// Cores in the affinity mask of this process; the hardware count when the
// mask cannot be read.
int affinityCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
  return static_cast<int>(std::thread::hardware_concurrency());
}

// quota / period rounded up; 0 when there is no quota (or it cannot be read).
int quotaCores(long long quota, long long period) {
  if (quota <= 0 || period <= 0) return 0;
  return static_cast<int>((quota + period - 1) / period);
}

int cgroupCores() {
  // cgroup v2: "max 100000" or "QUOTA PERIOD".
  if (std::ifstream v2("/sys/fs/cgroup/cpu.max"); v2) {
    std::string quota;
    long long period = 0;
    if (v2 >> quota >> period && quota != "max") {
      try {
        return quotaCores(std::stoll(quota), period);
      } catch (...) {
        return 0;
      }
    }
    return 0;
  }
  // cgroup v1: a quota of -1 means none.
  std::ifstream q("/sys/fs/cgroup/cpu/cpu.cfs_quota_us");
  std::ifstream p("/sys/fs/cgroup/cpu/cpu.cfs_period_us");
  long long quota = 0, period = 0;
  if (q >> quota && p >> period) return quotaCores(quota, period);
  return 0;
}

}  // namespace

int usableCores() {
  int cores = std::max(affinityCores(), 1);
  const int quota = cgroupCores();
  if (quota > 0) cores = std::min(cores, quota);
  return cores;
}

}  // namespace zav
