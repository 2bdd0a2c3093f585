#pragma once
// Work on many independent items spread over the CPUs this process may use:
// the items are cut into runs of at least `minimumRun`, taken by helper
// threads and the calling thread until none is left. Fewer items than two
// runs are done on the calling thread alone. What a run throws is thrown
// again to the caller once every thread has stopped (the first only).
// `threads` bounds the threads, the calling one included (0: as many as
// there are usable CPUs).
#include <cstddef>
#include <functional>

void RunInParallel(std::size_t count, std::size_t minimumRun,
                   const std::function<void(std::size_t first, std::size_t last)>& run, unsigned threads = 0);
