#pragma once
// How many processors this process may run on: the CPUs of its affinity
// mask (taskset, cgroup cpusets, a container's CPU list), which can be far
// fewer than the machine has. Worker pools size themselves from it: more
// workers than usable CPUs only take turns and add switching.

namespace qvp {

// At least 1.
unsigned UsableCpuCount();

}  // namespace qvp
