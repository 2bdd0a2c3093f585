#pragma once
// The survey program's end of the hand-back socket (SurveyProgramSocket.h):
// a listening Unix-domain socket "TMainWindow.sock" in the user's private
// folder. Only the instance holding the single-instance lock listens, so a
// socket file found there is a stale one and is replaced. The user-interface
// thread watches Descriptor() and calls ReadMessages when it is readable.
#include <string>
#include <vector>

namespace qvp {

class THandBackListener {
public:
    // The longest line read from one client; anything longer is refused.
    static constexpr std::size_t MaxLineLength = 32;
    // How long one client may take to send its line.
    static constexpr int ClientWaitMs = 100;

    struct TMessage {
        bool Valid = false;  // the line was exactly the hand-back message
        std::string Text;    // what was read (at most MaxLineLength bytes)
    };

    THandBackListener() = default;
    ~THandBackListener();
    THandBackListener(const THandBackListener&) = delete;
    THandBackListener& operator=(const THandBackListener&) = delete;

    // Creates the private folder when missing, refuses one that is not
    // private, replaces a stale socket file and listens. False with `reason`.
    bool Listen(std::string& reason);
    int Descriptor() const { return fd_; }
    // Every client waiting now: one line each, then the client is closed.
    std::vector<TMessage> ReadMessages();
    // Stops listening and removes the socket file.
    void Close();

private:
    TMessage ReadClient(int client) const;

    int fd_ = -1;
    std::string path_;
};

}  // namespace qvp
