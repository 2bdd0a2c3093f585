#include "platform/HandBackListener.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/SurveyProgramSocket.h"

namespace qvp {

THandBackListener::~THandBackListener() { Close(); }

bool THandBackListener::Listen(std::string& reason)
{
    if (fd_ >= 0) return true;
    const std::string folder = SurveyProgramSocketFolder();
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        reason = "no folder " + folder + ": " + std::strerror(errno);
        return false;
    }
    if (!IsPrivateFolder(folder, reason)) return false;
    const std::string path = SurveyProgramSocketPath();
    sockaddr_un address{};
    if (!SurveyProgramSocketAddress(address, reason)) return false;

    struct stat info {};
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
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd, 8) != 0) {
        reason = "cannot listen on " + path + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    fd_ = fd;
    path_ = path;
    return true;
}

std::vector<THandBackListener::TMessage> THandBackListener::ReadMessages()
{
    std::vector<TMessage> messages;
    if (fd_ < 0) return messages;
    for (;;) {
        const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) break;
        messages.push_back(ReadClient(client));
        ::close(client);
    }
    return messages;
}

THandBackListener::TMessage THandBackListener::ReadClient(int client) const
{
    // The sender writes its line right after connecting; a client that
    // keeps silent costs this thread at most ClientWaitMs.
    timeval wait{0, ClientWaitMs * 1000};
    ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
    TMessage message;
    char c = 0;
    bool ended = false;
    while (message.Text.size() < MaxLineLength) {
        const ssize_t n = ::recv(client, &c, 1, 0);
        if (n <= 0) break;
        message.Text.push_back(c);
        if (c == '\n') {
            ended = true;
            break;
        }
    }
    message.Valid = ended && message.Text == HandBackMessage;
    return message;
}

void THandBackListener::Close()
{
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    ::unlink(path_.c_str());
}

}  // namespace qvp
