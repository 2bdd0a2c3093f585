/*
 * Takes short messages from other processes over a Unix socket without ever waiting for them.
 * Listen puts the listening socket and a timer into one epoll set, and accepted clients join it,
 * so a single descriptor shows that there is work. ReadMessages then accepts, reads what has
 * arrived, turns each client that is finished, overlong, gone or overdue into one message, and
 * sets the timer for the next deadline.
 */
#include "platform/HandBackListener.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/Clock.h"
#include "platform/SurveyProgramSocket.h"

namespace qvp {

THandBackListener::~THandBackListener() { Close(); }

// The members are set only once socket, poller and timer all exist, so a failure leaves the object
// closed and a later call can try again. While already listening it changes nothing.
bool THandBackListener::Listen(std::string& reason)
{
    if (fd_ >= 0) return true;
    const std::string folder = SurveyProgramSocketFolder();
    // An existing folder passes here and is left to IsPrivateFolder, since the mode 0700 applies
    // only to a folder that mkdir creates.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        reason = "no folder " + folder + ": " + std::strerror(errno);
        return false;
    }
    if (!IsPrivateFolder(folder, reason)) return false;
    const std::string path = SurveyProgramSocketPath();
    sockaddr_un address{};
    if (!SurveyProgramSocketAddress(address, reason)) return false;

    struct stat info {};
    // lstat does not follow a symbolic link, so a link is refused as not being a socket. An old
    // socket has to be removed, because bind fails on a path that exists.
    if (::lstat(path.c_str(), &info) == 0) {
        if (!S_ISSOCK(info.st_mode)) {
            reason = path + " exists and is not a socket";
            return false;
        }
        ::unlink(path.c_str());
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        reason = std::string("no socket: ") + std::strerror(errno);
        return false;
    }
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd, 64) != 0) {
        reason = "cannot listen on " + path + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    const int poller = ::epoll_create1(EPOLL_CLOEXEC);
    const int timer = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    epoll_event timerEvent{};
    timerEvent.events = EPOLLIN;
    timerEvent.data.fd = timer;
    if (poller < 0 || timer < 0 || ::epoll_ctl(poller, EPOLL_CTL_ADD, timer, &timerEvent) != 0) {
        reason = std::string("cannot watch the socket: ") + std::strerror(errno);
        // Poller or timer may be -1 here, but the socket is open and bound, so its path goes too.
        for (const int d : {fd, poller, timer})
            if (d >= 0) ::close(d);
        ::unlink(path.c_str());
        return false;
    }
    fd_ = fd;
    poller_ = poller;
    timer_ = timer;
    path_ = path;
    epoll_event listenerEvent{};
    // Added with no events requested; WatchListener(true) then sees a change from false and
    // switches EPOLLIN on by a modify, which needs an existing entry.
    listenerEvent.data.fd = fd_;
    ::epoll_ctl(poller_, EPOLL_CTL_ADD, fd_, &listenerEvent);
    listenerWatched_ = false;
    WatchListener(true);
    return true;
}

void THandBackListener::WatchListener(bool watched)
{
    if (watched == listenerWatched_) return;
    // A full table stops watching the listener, or its waiting clients would
    // keep the descriptor readable and the user-interface thread busy.
    epoll_event event{};
    // With no events requested the entry stays in the set, so the same modify call can switch it
    // on again.
    event.events = watched ? static_cast<std::uint32_t>(EPOLLIN) : 0u;
    event.data.fd = fd_;
    ::epoll_ctl(poller_, EPOLL_CTL_MOD, fd_, &event);
    listenerWatched_ = watched;
}

void THandBackListener::Accept()
{
    // Clients beyond either limit stay in the listen queue for a later call.
    for (std::size_t taken = 0; taken < AcceptsPerCall && clients_.size() < MaxClients; ++taken) {
        const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) break;
        epoll_event event{};
        event.events = EPOLLIN | EPOLLRDHUP;
        event.data.fd = client;
        ::epoll_ctl(poller_, EPOLL_CTL_ADD, client, &event);
        // Who connected, so that what one process sends can be told apart.
        ucred peer{};
        socklen_t size = sizeof peer;
        const long pid = ::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 ? peer.pid : 0;
        clients_.push_back(TClient{client, Clock().TickMs() + ClientWaitMs, {}, pid});
    }
}

// True means the client is finished: a full line, too much text, or a closed or failed connection.
// False means more may come; the text so far is in the message even then, for ReadMessages to use
// at the deadline.
bool THandBackListener::Read(TClient& client, TMessage& message) const
{
    // What has arrived, up to the longest line: a few calls at most, none waits.
    for (;;) {
        const std::size_t end = client.Text.find('\n');
        if (end != std::string::npos) {
            // The line ends the message; what follows it is not read.
            message.Text = client.Text.substr(0, end + 1);
            // The newline is part of the comparison, so a matching text without it is not valid.
            message.Valid = message.Text == HandBackMessage;
            return true;
        }
        message.Text = client.Text;
        message.Cut = client.Text.size() >= MaxLineLength;
        // Must return before recv: with the limit reached it would ask for 0 bytes, and the 0 it
        // returns would look like a closed connection.
        if (message.Cut) return true;
        char buffer[MaxLineLength];
        const ssize_t n = ::recv(client.Fd, buffer, MaxLineLength - client.Text.size(), MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;  // its line may still come
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return true;  // gone
        client.Text.append(buffer, static_cast<std::size_t>(n));
    }
}

void THandBackListener::Drop(TClient& client)
{
    ::epoll_ctl(poller_, EPOLL_CTL_DEL, client.Fd, nullptr);
    ::close(client.Fd);
    // The entry itself stays in clients_; the callers remove it.
    client.Fd = -1;
}

void THandBackListener::ArmTimer()
{
    // Left at zero, this disarms the timer, which is right when no client is waiting. The interval
    // stays zero, so it fires once per arming.
    itimerspec when{};
    if (!clients_.empty()) {
        std::uint64_t first = clients_.front().DeadlineMs;
        for (const TClient& c : clients_) first = std::min(first, c.DeadlineMs);
        const std::uint64_t now = Clock().TickMs();
        // At least a millisecond: a zero value would disarm the timer. A
        // clock that runs slower than real time only makes this look early.
        const std::uint64_t ms = first > now ? std::min<std::uint64_t>(first - now, ClientWaitMs) : 1;
        // For ms = 1500 this gives 1 s and 500000000 ns.
        when.it_value.tv_sec = static_cast<time_t>(ms / 1000);
        when.it_value.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
    }
    ::timerfd_settime(timer_, 0, &when, nullptr);
}

std::vector<THandBackListener::TMessage> THandBackListener::ReadMessages()
{
    std::vector<TMessage> messages;
    if (fd_ < 0) return messages;
    // Takes what made the descriptor readable; the work below looks at every client anyway.
    epoll_event events[MaxClients + 2];
    (void)::epoll_wait(poller_, events, static_cast<int>(MaxClients + 2), 0);
    // Reading takes back the expiry, or the timer would keep the poller readable. If it has not
    // fired, the non-blocking read simply fails.
    std::uint64_t expirations = 0;
    (void)!::read(timer_, &expirations, sizeof expirations);

    // Accepting first lets a client that connected and wrote at once be served in this same call.
    Accept();
    const std::uint64_t now = Clock().TickMs();
    for (auto it = clients_.begin(); it != clients_.end();) {
        TMessage message;
        bool done = Read(*it, message);
        if (!done && now >= it->DeadlineMs) done = true;  // silent too long: what it sent is the message
        if (!done) {
            ++it;
            continue;
        }
        message.Peer = it->Peer;
        messages.push_back(std::move(message));
        Drop(*it);
        it = clients_.erase(it);
    }
    // Done after the loop, when finished clients have freed their places, so a table that was full
    // is watched again.
    WatchListener(clients_.size() < MaxClients);
    ArmTimer();
    return messages;
}

void THandBackListener::Close()
{
    // fd_ marks the open state, so the destructor does nothing after an explicit Close.
    if (fd_ < 0) return;
    for (TClient& c : clients_) Drop(c);
    clients_.clear();
    ::close(timer_);
    ::close(poller_);
    ::close(fd_);
    fd_ = poller_ = timer_ = -1;
    ::unlink(path_.c_str());
}

}  // namespace qvp
