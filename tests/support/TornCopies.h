#pragma once
// Copies of a guarded record taken while another thread rewrites it. Each of
// the writer's updates keeps a rule that holds between the record's fields;
// a copy made in one lock section keeps it too. A copy that breaks it is
// torn: it holds parts of two states of the record.
#include <atomic>
#include <functional>
#include <latch>
#include <thread>
#include <vector>

struct TCopyCount {
    int Copies = 0;
    int Torn = 0;
    int Writes = 0;
};

// `write(record, n)` for n = 1, 2, ... on another thread while this one makes
// `copies` copies (more until the writer has finished one write) and checks
// each with `whole`, then one more after the writer has stopped.
template <class TRecord>
TCopyCount CountTornCopies(TRecord& record, const std::function<void(TRecord&, int)>& write,
                           const std::function<bool(TRecord&)>& whole, int copies)
{
    std::latch start(2);
    std::atomic<bool> copying{true};
    std::atomic<int> writes{0};
    std::thread writer([&] {
        start.arrive_and_wait();
        for (int n = 1; copying; ++n) {
            write(record, n);
            writes = n;
        }
    });
    TCopyCount count;
    const auto check = [&] {
        TRecord copy(record);
        ++count.Copies;
        if (!whole(copy))
            ++count.Torn;
    };
    start.arrive_and_wait();
    for (int i = 0; i < copies || writes == 0; ++i)
        check();
    copying = false;
    writer.join();
    check();
    count.Writes = writes;
    return count;
}

template <class TRecord>
struct TFillStep {
    std::function<void(TRecord&)> Set;
    std::function<bool(TRecord&)> IsSet;
};

// The writer clears the record in one step and then sets its fields one
// after the other in the order of `steps`: a whole copy never holds a later
// field without every earlier one.
template <class TRecord>
TCopyCount CountTornFillCopies(TRecord& record, const std::function<void(TRecord&)>& clear,
                               const std::vector<TFillStep<TRecord>>& steps, int copies)
{
    return CountTornCopies<TRecord>(
        record,
        [&](TRecord& r, int) {
            clear(r);
            for (const auto& step : steps)
                step.Set(r);
        },
        [&](TRecord& copy) {
            for (std::size_t i = 1; i < steps.size(); ++i) {
                if (steps[i].IsSet(copy) && !steps[i - 1].IsSet(copy))
                    return false;
            }
            return true;
        },
        copies);
}
