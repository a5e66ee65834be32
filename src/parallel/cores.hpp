// How many processor cores this process may use.
#pragma once

namespace zav {

// The cores of the affinity mask, lowered to the cgroup's processor quota
// (cgroup v2 cpu.max or v1 cfs quota, rounded up) when one is set; at least 1.
int usableCores();

}  // namespace zav
