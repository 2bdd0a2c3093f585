#include "platform/UsableCpus.h"

#include <sched.h>

#include <cerrno>
#include <thread>

namespace qvp {

unsigned UsableCpuCount()
{
    // The mask may name more CPUs than a cpu_set_t holds: grow until it fits.
    for (int cpus = CPU_SETSIZE; cpus <= (1 << 20); cpus *= 2) {
        cpu_set_t* set = CPU_ALLOC(cpus);
        if (!set) break;
        const std::size_t size = CPU_ALLOC_SIZE(cpus);
        CPU_ZERO_S(size, set);
        if (sched_getaffinity(0, size, set) == 0) {
            const int count = CPU_COUNT_S(size, set);
            CPU_FREE(set);
            return count > 0 ? static_cast<unsigned>(count) : 1u;
        }
        const int error = errno;
        CPU_FREE(set);
        if (error != EINVAL) break;
    }
    const unsigned all = std::thread::hardware_concurrency();
    return all > 0 ? all : 1u;
}

}  // namespace qvp
