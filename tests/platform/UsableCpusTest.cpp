// Worker counts follow the CPUs the process may run on, not the machine's.
#include <sched.h>

#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/UsableCpus.h"

namespace {

// The CPUs this thread may run on now.
std::vector<int> AllowedCpus()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    EXPECT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
    return cpus;
}

}  // namespace

// As under "taskset -c 0,1": each mask is set on a thread of the test's own,
// which then counts; the machine's count stays what it was.
TEST(UsableCpus, CountIsTheAffinityMasksNotTheMachines)
{
    const std::vector<int> allowed = AllowedCpus();
    ASSERT_FALSE(allowed.empty());
    EXPECT_EQ(qvp::UsableCpuCount(), allowed.size());
    for (std::size_t wanted : {std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
        if (wanted > allowed.size()) break;
        SCOPED_TRACE(wanted);
        unsigned counted = 0;
        std::thread pinned([&] {
            cpu_set_t set;
            CPU_ZERO(&set);
            for (std::size_t k = 0; k < wanted; ++k) CPU_SET(allowed[k], &set);
            ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
            counted = qvp::UsableCpuCount();
        });
        pinned.join();
        EXPECT_EQ(counted, wanted);
    }
}
