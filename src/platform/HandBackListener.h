#pragma once
// The survey program's end of the hand-back socket (SurveyProgramSocket.h):
// a listening Unix-domain socket "TMainWindow.sock" in the user's private
// folder. Only the instance holding the single-instance lock listens, so a
// socket file found there is a stale one and is replaced.
//
// The user-interface thread watches Descriptor() and calls ReadMessages when
// it is readable. Nothing here ever waits: clients are taken and read with
// non-blocking calls, a bounded number per call, and each client has
// ClientWaitMs (on qvp::Clock()) to send its line; a client that keeps silent
// or a flood of them costs the window nothing but those calls.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qvp {

class THandBackListener {
public:
    // The longest line read from one client; anything longer is refused.
    static constexpr std::size_t MaxLineLength = 32;
    // How long one client may take to send its line.
    static constexpr int ClientWaitMs = 100;
    // Clients being read at once; more wait in the socket's backlog.
    static constexpr std::size_t MaxClients = 32;
    // New clients taken by one call of ReadMessages.
    static constexpr std::size_t AcceptsPerCall = 8;

    struct TMessage {
        bool Valid = false;  // the line was exactly the hand-back message
        std::string Text;    // what was read (at most MaxLineLength bytes)
        bool Cut = false;    // more came than MaxLineLength bytes without an end of line
        long Peer = 0;       // the sending process's id (0 when the system did not say)
    };

    THandBackListener() = default;
    ~THandBackListener();
    THandBackListener(const THandBackListener&) = delete;
    THandBackListener& operator=(const THandBackListener&) = delete;

    // Creates the private folder when missing, refuses one that is not
    // private, replaces a stale socket file and listens. False with `reason`.
    bool Listen(std::string& reason);
    // Readable while ReadMessages has work: a client to take, bytes from
    // one, or a client's time up. -1 when not listening.
    int Descriptor() const { return poller_; }
    // Never blocks. Takes up to AcceptsPerCall new clients and reads what
    // every client has sent so far; each client whose line ended, who went
    // away, sent too much or ran out of time gives one message and is closed.
    std::vector<TMessage> ReadMessages();
    // Clients taken and not yet answered.
    std::size_t PendingClients() const { return clients_.size(); }
    // Stops listening, drops the clients and removes the socket file.
    void Close();

private:
    struct TClient {
        int Fd = -1;
        std::uint64_t DeadlineMs = 0;
        std::string Text;
        long Peer = 0;
    };
    void Accept();
    // True when the client is done; `message` then says what it sent.
    bool Read(TClient& client, TMessage& message) const;
    void Drop(TClient& client);
    void WatchListener(bool watched);
    void ArmTimer();

    int fd_ = -1;
    int poller_ = -1;  // epoll of the listener, the clients and the timer
    int timer_ = -1;   // the earliest client deadline, in real time
    bool listenerWatched_ = false;
    std::vector<TClient> clients_;
    std::string path_;
};

}  // namespace qvp
