#include "tests/sim/lib/SimPtyServer.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <optional>
#include <stdexcept>
#include <utility>

#include "platform/Clock.h"
#include "platform/SerialPort.h"
#include "tests/sim/lib/SimTimeGate.h"

namespace qvsim {

// The serving pseudo-terminals by slave path, told what the program's serial
// ports write to them. One observer for all, installed with the first server.
class TWrittenToPtys {
public:
    static void Add(TSimPtyServer& server)
    {
        std::lock_guard lock(mutex_);
        if (!installed_) {
            qvp::TSerialPort::SetWriteObserver([](const std::string& device, std::size_t bytes) {
                std::lock_guard told(mutex_);
                for (TSimPtyServer* server : servers_) {
                    if (server->slavePath_ != device) continue;
                    std::lock_guard writes(server->writesMutex_);
                    const std::uint64_t begin = server->clientWrote_;
                    server->writes_.push_back({begin, begin + bytes, qvp::Clock().TickMs()});
                    server->clientWrote_ = begin + bytes;
                    // On the writer's thread: the time stands from the write on,
                    // however late the serving thread comes to read it.
                    server->TellGate(true, server->limitMs_);
                }
            });
            installed_ = true;
        }
        servers_.push_back(&server);
    }
    static void Remove(TSimPtyServer& server)
    {
        std::lock_guard lock(mutex_);
        servers_.erase(std::remove(servers_.begin(), servers_.end(), &server), servers_.end());
    }

private:
    static inline std::mutex mutex_;
    static inline std::vector<TSimPtyServer*> servers_;
    static inline bool installed_ = false;
};

namespace {

std::mutex gateMutex;
ISimTimeGate* timeGate = nullptr;

}  // namespace

ISimTimeGate* TSimPtyServer::SetTimeGate(ISimTimeGate* gate)
{
    std::lock_guard lock(gateMutex);
    return std::exchange(timeGate, gate);
}

void TSimPtyServer::TellGate(bool hold, std::optional<std::uint64_t> limitMs)
{
    std::lock_guard lock(gateMutex);
    if (timeGate) timeGate->Gate(this, hold, limitMs);
}

void TSimPtyServer::Ungate()
{
    std::lock_guard lock(gateMutex);
    if (timeGate) timeGate->Ungate(this);
}

void TSimPtyServer::GateTime(std::optional<std::uint64_t> limitMs)
{
    std::lock_guard writes(writesMutex_);
    limitMs_ = limitMs;
    TellGate(InFlight(), limitMs);
}

TSimPtyServer::TSimPtyServer(ISimEndpoint& endpoint) : endpoint_(endpoint) {}

TSimPtyServer::~TSimPtyServer() { Stop(); }

void TSimPtyServer::Start()
{
    if (running_) return;
    char name[256] = {};
    termios raw{};
    cfmakeraw(&raw);
    cfsetispeed(&raw, B9600);
    cfsetospeed(&raw, B9600);
    int master = -1;
    if (openpty(&master, &slave_, name, &raw, nullptr) != 0)
        throw std::runtime_error(std::string("openpty failed: ") + std::strerror(errno));
    master_ = master;
    slavePath_ = name;
    const int flags = fcntl(master_, F_GETFL);
    fcntl(master_, F_SETFL, flags | O_NONBLOCK);
    running_ = true;
    TWrittenToPtys::Add(*this);
    thread_ = std::thread([this] { Run(); });
}

void TSimPtyServer::Stop()
{
    TWrittenToPtys::Remove(*this);
    if (running_.exchange(false) && thread_.joinable()) thread_.join();
    Ungate();
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
    master_ = slave_ = -1;
}

std::vector<std::uint8_t> TSimPtyServer::HostBytes() const
{
    std::lock_guard lock(hostMutex_);
    return hostBytes_;
}

void TSimPtyServer::ClearHostBytes()
{
    std::lock_guard lock(hostMutex_);
    hostBytes_.clear();
}

bool TSimPtyServer::InFlight() const
{
    if (!running_) return false;
    if (serving_ || clientWrote_ > hostRead_) return true;
    int waiting = 0;
    const int master = master_;
    if (master >= 0 && ::ioctl(master, FIONREAD, &waiting) == 0 && waiting > 0) return true;
    return endpoint_.Output().HasDue(qvp::Clock().TickMs());
}

std::uint64_t TSimPtyServer::WrittenMs(std::uint64_t offset, std::uint64_t fallbackMs)
{
    std::lock_guard lock(writesMutex_);
    while (!writes_.empty() && writes_.front().end <= offset) writes_.pop_front();
    // Not told yet (read before the writer's observer ran): it is being written now.
    if (writes_.empty() || writes_.front().begin > offset) return fallbackMs;
    return writes_.front().ms;
}

std::uint64_t TSimPtyServer::NextArrivalUs(std::uint64_t& lineFreeNs, std::uint64_t nowUs) const
{
    // In nanoseconds, so that 9600 baud is 1041.67 microseconds a byte, not 1041.
    lineFreeNs = std::max(lineFreeNs, nowUs * 1000) + 10'000'000'000ull / baud_;
    return (lineFreeNs + 999) / 1000;
}

void TSimPtyServer::Run()
{
    struct TPacedByte {
        std::uint64_t arrivalUs;
        std::uint8_t byte;
    };
    std::deque<TPacedByte> toEndpoint, toClient;  // bytes still on the line
    std::uint64_t hostLineFreeNs = 0, deviceLineFreeNs = 0;
    std::vector<std::uint8_t> pending;  // due output the pty did not take yet
    std::optional<std::chrono::steady_clock::time_point> hangUpSince;
    bool sawUnread = false;
    std::uint8_t buffer[4096];
    while (running_) {
        const bool paced = baud_ != 0;
        pollfd pfd{master_, POLLIN, 0};
        // At most a millisecond, so the endpoint is polled as before; less
        // when a byte on the line is due sooner, so it is passed on when it
        // has crossed, not up to a millisecond later.
        timespec wait{0, 1'000'000};
        if (paced) {
            const std::uint64_t nowUs = qvp::Clock().TickUs();
            for (const auto* line : {&toEndpoint, &toClient}) {
                if (line->empty()) continue;
                const std::uint64_t dueUs = line->front().arrivalUs;
                const std::uint64_t leftUs = dueUs > nowUs ? std::min<std::uint64_t>(dueUs - nowUs, 1000) : 0;
                wait.tv_nsec = std::min(wait.tv_nsec, static_cast<long>(leftUs) * 1000);
            }
        }
        const int ready = ppoll(&pfd, 1, &wait, nullptr);
        if (ready > 0 && (pfd.revents & POLLIN)) {
            // Raised before the read empties the pty: no moment between the two
            // in which a waiting test clock sees nothing in flight.
            serving_ = true;
            const ssize_t n = read(master_, buffer, sizeof buffer);
            if (n > 0) {
                // Read before the bytes show as read: a test that moves its
                // clock once it sees them must not move the time they left.
                const std::uint64_t nowUs = qvp::Clock().TickUs();
                const std::uint64_t first = hostRead_;
                hostRead_ += static_cast<std::uint64_t>(n);
                {
                    std::lock_guard lock(hostMutex_);
                    hostBytes_.insert(hostBytes_.end(), buffer, buffer + n);
                }
                if (paced) {
                    for (ssize_t i = 0; i < n; ++i) {
                        const std::uint64_t writtenUs = WrittenMs(first + i, nowUs / 1000) * 1000;
                        toEndpoint.push_back({NextArrivalUs(hostLineFreeNs, std::min(writtenUs, nowUs)), buffer[i]});
                    }
                } else {
                    // In runs of bytes of one write, each timed by its write.
                    ssize_t i = 0;
                    while (i < n) {
                        const std::uint64_t ms = WrittenMs(first + i, nowUs / 1000);
                        ssize_t j = i + 1;
                        while (j < n && WrittenMs(first + j, nowUs / 1000) == ms) ++j;
                        endpoint_.FeedAt(buffer + i, static_cast<std::size_t>(j - i), ms);
                        i = j;
                    }
                }
                // The client holds the slave side now; its close will be a hang-up.
                if (reportClose_ && slave_ >= 0) {
                    close(slave_);
                    slave_ = -1;
                }
            } else if (n < 0 && errno == EIO && reportClose_ && slave_ < 0) {
                clientClosed_ = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        } else if (ready > 0) {
            // A hang-up without our own slave open; wait for the next client.
            if (reportClose_ && slave_ < 0) clientClosed_ = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        const std::uint64_t nowUs = qvp::Clock().TickUs();
        std::vector<std::uint8_t> arrived;
        while (!toEndpoint.empty() && toEndpoint.front().arrivalUs <= nowUs) {
            arrived.push_back(toEndpoint.front().byte);
            toEndpoint.pop_front();
        }
        if (!arrived.empty()) endpoint_.Feed(arrived.data(), arrived.size());
        endpoint_.Poll();
        const auto due = endpoint_.Output().TakeDue(qvp::Clock().TickMs());
        if (paced) {
            for (const std::uint8_t b : due) toClient.push_back({NextArrivalUs(deviceLineFreeNs, nowUs), b});
            while (!toClient.empty() && toClient.front().arrivalUs <= nowUs) {
                pending.push_back(toClient.front().byte);
                toClient.pop_front();
            }
        } else {
            pending.insert(pending.end(), due.begin(), due.end());
        }
        while (!pending.empty()) {
            const ssize_t written = write(master_, pending.data(), pending.size());
            if (written <= 0) break;  // full: the client is not reading; try again later
            pending.erase(pending.begin(), pending.begin() + written);
        }
        serving_ = false;
        if (pending.empty() && toClient.empty() && endpoint_.Output().HangUpDue(qvp::Clock().TickMs())) {
            if (!hangUpSince) hangUpSince = std::chrono::steady_clock::now();
            if (ClientHasReadAll(*hangUpSince, sawUnread)) {
                // The line goes dead: the client's next read sees the hang-up.
                close(master_);
                if (slave_ >= 0) close(slave_);
                master_ = slave_ = -1;
                Ungate();
                return;
            }
        }
        // The next moment this thread has work: output due, the endpoint's
        // own next step, or a byte that has crossed the line.
        std::optional<std::uint64_t> limitMs = endpoint_.Output().NextDueMs();
        // A hang-up that waits only for the client to read: the client may
        // sleep before it reads, so the time runs on meanwhile.
        if (hangUpSince) limitMs.reset();
        if (const std::optional<std::uint64_t> eventMs = endpoint_.NextEventMs())
            limitMs = limitMs ? std::min(*limitMs, *eventMs) : *eventMs;
        for (const auto* line : {&toEndpoint, &toClient}) {
            if (line->empty()) continue;
            const std::uint64_t arrivalMs = (line->front().arrivalUs + 999) / 1000;
            limitMs = limitMs ? std::min(*limitMs, arrivalMs) : arrivalMs;
        }
        GateTime(limitMs);
    }
    Ungate();
}

bool TSimPtyServer::ClientHasReadAll(std::chrono::steady_clock::time_point since, bool& sawUnread) const
{
    // Closing the master throws away what the client has not read, and bytes
    // written reach the client's queue a moment later: wait until they were
    // seen there and read, or until they would have been seen.
    int waiting = 0;
    if (slave_ < 0 || ioctl(slave_, FIONREAD, &waiting) != 0) return true;
    if (waiting > 0) {
        sawUnread = true;
        return false;
    }
    return sawUnread || std::chrono::steady_clock::now() - since >= std::chrono::milliseconds(100);
}

}  // namespace qvsim
