#pragma once
// Serves a simulated endpoint (the tool, or the modems in front of it) on the
// master side of a pseudo-terminal pair. A client opens SlavePath() like a
// serial port. The serving thread passes what the client writes to the
// endpoint and writes the endpoint's output once it is due on qvp::Clock();
// at a hang-up in that output, once the client has read everything before
// it, it closes the pair and serves no more.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/sim/lib/SimOutput.h"

namespace qvsim {

class ISimTimeGate;

class TSimPtyServer {
public:
    explicit TSimPtyServer(ISimEndpoint& endpoint);
    ~TSimPtyServer();
    TSimPtyServer(const TSimPtyServer&) = delete;
    TSimPtyServer& operator=(const TSimPtyServer&) = delete;

    // Opens the pair and starts serving; throws std::runtime_error on failure.
    void Start();
    void Stop();
    const std::string& SlavePath() const { return slavePath_; }
    // Before Start: once the client has written, the server lets go of its
    // own slave descriptor, so the client's close shows as a hang-up.
    void ReportClientClose() { reportClose_ = true; }
    // With ReportClientClose: the client closed the port after writing.
    bool ClientClosed() const { return clientClosed_; }
    // Whether the serving thread has work that takes no time on the line:
    // bytes the client wrote (counted when written, through the serial port's
    // write observer) still unread in the pty or not yet answered, or
    // output due that it has not written yet. A test on a manual clock holds
    // the time while it has, so that the endpoint stamps a byte with the time
    // it was written and answers at the time it meant to, however late a busy
    // machine runs the serving thread.
    bool InFlight() const;
    // Every byte the client wrote, in order (also bytes the endpoint ignored).
    std::vector<std::uint8_t> HostBytes() const;
    void ClearHostBytes();
    // Paces every byte both ways at this rate, 10 bits a byte, on
    // qvp::Clock(): the endpoint hears a host byte once it would have crossed
    // the line, and its own output reaches the client byte by byte (0: no
    // pacing). Before Start, or while nothing is on the way.
    void SetBaud(std::uint32_t baud) { baud_ = baud; }
    // The test clock every server keeps from running ahead of it (nullptr:
    // none), in place of the one returned: held from the client's write until
    // it has been answered, and kept from passing the time of the server's
    // next due output.
    static ISimTimeGate* SetTimeGate(ISimTimeGate* gate);

private:
    void Run();
    bool ClientHasReadAll(std::chrono::steady_clock::time_point since, bool& sawUnread) const;
    // The microsecond at which the next byte, sent at `nowUs` or once the
    // line is free (`lineFreeNs`, moved on by one byte), has crossed it.
    std::uint64_t NextArrivalUs(std::uint64_t& lineFreeNs, std::uint64_t nowUs) const;

    ISimEndpoint& endpoint_;
    std::atomic<int> master_{-1};
    int slave_ = -1;  // kept open so that the master never sees a hang-up between clients
    std::string slavePath_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    bool reportClose_ = false;
    std::atomic<bool> clientClosed_{false};
    mutable std::mutex hostMutex_;
    std::vector<std::uint8_t> hostBytes_;
    std::atomic<std::uint32_t> baud_{0};
    std::atomic<bool> serving_{false};  // host bytes taken, their answer not yet written
    // What the client's serial port wrote to the slave side, and what this
    // server has read of it: a pseudo-terminal hands written bytes on some
    // time after the write returned, when its master side does not show them.
    std::atomic<std::uint64_t> clientWrote_{0};
    std::atomic<std::uint64_t> hostRead_{0};
    // Each write's bytes (offsets from the first) and the clock's time then,
    // so that the endpoint times a byte by when it was written, not by when
    // the pseudo-terminal handed it on.
    struct TWrite {
        std::uint64_t begin, end, ms;
    };
    mutable std::mutex writesMutex_;
    std::deque<TWrite> writes_;
    std::uint64_t WrittenMs(std::uint64_t offset, std::uint64_t fallbackMs);
    std::optional<std::uint64_t> limitMs_;  // under writesMutex_
    void TellGate(bool hold, std::optional<std::uint64_t> limitMs);
    void GateTime(std::optional<std::uint64_t> limitMs);
    void Ungate();
    friend class TWrittenToPtys;
};

}  // namespace qvsim
