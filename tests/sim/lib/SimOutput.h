#pragma once
// Bytes on their way from the simulated devices to the host, each chunk with
// the time (on qvp::Clock()) from which the transport may deliver it. Chunks
// keep their order: a delayed chunk also holds back everything behind it.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace qvsim {

class TSimOutput {
public:
    void Send(const std::string& text);
    void Send(const std::vector<std::uint8_t>& bytes);
    // Delivered `delayMs` after the chunk before it.
    void SendAfter(std::uint64_t delayMs, const std::string& text);
    void SendAfter(std::uint64_t delayMs, const std::vector<std::uint8_t>& bytes);

    // The line goes dead once everything sent before has been delivered: the
    // transport then closes the link (the pseudo-terminal's master side, or
    // the USB device is pulled out). Nothing sent after it is delivered.
    void SendHangUp();

    // Removes and returns everything that is due at `nowMs`, up to a hang-up.
    std::vector<std::uint8_t> TakeDue(std::uint64_t nowMs);
    // Whether bytes are due at `nowMs` that nobody has taken yet.
    bool HasDue(std::uint64_t nowMs) const;
    // True once a hang-up is due with nothing before it left to take.
    bool HangUpDue(std::uint64_t nowMs) const;
    // When the first chunk not yet taken (a hang-up too) is due, if any.
    std::optional<std::uint64_t> NextDueMs() const;
    bool Empty() const;
    void Clear();
    // Everything sent so far (delivered or not), for tests.
    std::vector<std::uint8_t> History() const;

private:
    struct TChunk {
        std::uint64_t dueMs;
        std::vector<std::uint8_t> bytes;
        bool hangUp = false;
    };
    void Push(std::uint64_t delayMs, std::vector<std::uint8_t> bytes);

    mutable std::mutex mutex_;
    std::deque<TChunk> chunks_;
    std::uint64_t lastDueMs_ = 0;
    std::vector<std::uint8_t> history_;
};

// Anything that takes bytes from the host: the tool, or the modems in front of it.
class ISimEndpoint {
public:
    virtual ~ISimEndpoint() = default;
    // Bytes the host wrote, in the order it wrote them.
    virtual void Feed(const std::uint8_t* bytes, std::size_t count) = 0;
    // The same, written at `writtenMs` on qvp::Clock(), which may have passed
    // since (a transport that hands bytes on late): an endpoint that times
    // the host's bytes times them by that.
    virtual void FeedAt(const std::uint8_t* bytes, std::size_t count, std::uint64_t writtenMs)
    {
        (void)writtenMs;
        Feed(bytes, count);
    }
    // Called regularly by the transport, so that time-driven output (measurement
    // packets) goes out without host input.
    virtual void Poll() {}
    // The clock time at which Poll has work of its own next, if any.
    virtual std::optional<std::uint64_t> NextEventMs() { return std::nullopt; }
    virtual TSimOutput& Output() = 0;
};

}  // namespace qvsim
