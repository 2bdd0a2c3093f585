/*
 * Cuts an index range into runs that threads claim from a shared atomic counter. With more than
 * one thread, run is called concurrently and must allow that. The first exception is kept under a
 * lock and thrown again after the join.
 */
#include "core/common/ParallelRuns.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/UsableCpus.h"

void RunInParallel(std::size_t count, std::size_t minimumRun,
                   const std::function<void(std::size_t first, std::size_t last)>& run, unsigned threadsAsked)
{
    if (count == 0) return;
    minimumRun = std::max<std::size_t>(minimumRun, 1);
    const unsigned bound = threadsAsked != 0 ? threadsAsked : qvp::UsableCpuCount();
    // For 100 items, a minimum of 30 and 8 CPUs, 100 / 30 gives 3 threads and runs of 30; the last
    // holds only 10.
    const std::size_t threads =
        std::min<std::size_t>(std::max(bound, 1u), std::max<std::size_t>(count / minimumRun, 1));
    if (threads == 1) {
        run(0, count);
        return;
    }
    // A few runs a thread, so a thread held up elsewhere delays little.
    const std::size_t length = std::max(minimumRun, (count + 4 * threads - 1) / (4 * threads));
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto work = [&] {
        try {
            for (std::size_t first = next.fetch_add(length); first < count && !failed;
                 first = next.fetch_add(length))
                run(first, std::min(first + length, count));
        } catch (...) {
            const std::lock_guard<std::mutex> guard(failureLock);
            if (!failure) failure = std::current_exception();
            // Stops further runs from starting; those under way still finish.
            failed = true;
        }
    };
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(work);
    work();
    // The helpers use this function's locals by reference, so all must end before it returns or
    // throws.
    for (std::thread& helper : helpers) helper.join();
    if (failure) std::rethrow_exception(failure);
}
