#pragma once
// Serves a simulated endpoint (the tool, or the modems in front of it) on the
// master side of a pseudo-terminal pair. A client opens SlavePath() like a
// serial port. The serving thread passes what the client writes to the
// endpoint and writes the endpoint's output once it is due on qvp::Clock().
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "SimOutput.h"

namespace qvsim {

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
    // Every byte the client wrote, in order (also bytes the endpoint ignored).
    std::vector<std::uint8_t> HostBytes() const;
    void ClearHostBytes();

private:
    void Run();

    ISimEndpoint& endpoint_;
    int master_ = -1;
    int slave_ = -1;  // kept open so that the master never sees a hang-up between clients
    std::string slavePath_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    bool reportClose_ = false;
    std::atomic<bool> clientClosed_{false};
    mutable std::mutex hostMutex_;
    std::vector<std::uint8_t> hostBytes_;
};

}  // namespace qvsim
