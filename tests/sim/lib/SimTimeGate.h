#pragma once
// A test clock that a simulator's transport keeps from running ahead of it:
// the time stands while the transport holds it, and goes no further than the
// limit it gave until it gives another. A busy machine that runs the
// simulator's thread late then makes a test slower, never an answer late.
#include <cstdint>
#include <optional>

namespace qvsim {

class ISimTimeGate {
public:
    virtual ~ISimTimeGate() = default;
    // `transport`'s state: whether it has work that takes no time on the line
    // (`hold`), and the clock time by which it must run again (`limitMs`).
    virtual void Gate(const void* transport, bool hold, std::optional<std::uint64_t> limitMs) = 0;
    // `transport` serves no more: it holds nothing back.
    virtual void Ungate(const void* transport) = 0;
};

}  // namespace qvsim
