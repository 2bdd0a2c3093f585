/*
 * Delivers one message over a Unix-domain stream socket. SendToSurveyProgram checks the folder
 * first, then builds the address, connects, sends and closes. Folder and path are worked out from
 * the environment on each call, and failures come back as false with the cause in `reason`.
 */
#include "platform/SurveyProgramSocket.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace qvp {

std::string SurveyProgramSocketFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) return (std::filesystem::path(runtime) / "Quovane").string();
    return (std::filesystem::temp_directory_path() / ("Quovane-" + std::to_string(::getuid()))).string();
}

std::string SurveyProgramSocketPath()
{
    return (std::filesystem::path(SurveyProgramSocketFolder()) / SurveyProgramSocketName).string();
}

bool SurveyProgramSocketAddress(sockaddr_un& address, std::string& reason)
{
    const std::string path = SurveyProgramSocketPath();
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    // The terminating NUL must fit too, so a path exactly as long as the array is refused: with
    // the 108 bytes of Linux, 107 is the longest.
    if (path.size() >= sizeof(address.sun_path)) {
        reason = "socket path too long: " + path;
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool IsPrivateFolder(const std::string& folder, std::string& reason)
{
    // lstat() looks at the entry itself; stat() would follow a link, and the link test below could
    // not succeed.
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) {
        reason = "no folder " + folder + ": " + std::strerror(errno);
        return false;
    }
    if (S_ISLNK(info.st_mode)) {
        reason = folder + " is a link";
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        reason = folder + " is not a folder";
        return false;
    }
    if (info.st_uid != ::getuid()) {
        reason = folder + " belongs to another user";
        return false;
    }
    // The mask takes in the set-id and sticky bits, so 01700 is refused just as 0755 is.
    if ((info.st_mode & 07777) != 0700) {
        reason = folder + " is not private (mode must be 0700)";
        return false;
    }
    return true;
}

bool SendToSurveyProgram(const std::string& message, std::string& reason)
{
    const std::string folder = SurveyProgramSocketFolder();
    if (!IsPrivateFolder(folder, reason)) return false;
    const std::string path = SurveyProgramSocketPath();
    sockaddr_un address{};
    if (!SurveyProgramSocketAddress(address, reason)) return false;

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        reason = std::string("no socket: ") + std::strerror(errno);
        return false;
    }
    // 1000 ms gives 1 s and 0 µs. On Linux the send time-out also bounds connect() here, which can
    // block while the listener's backlog is full.
    timeval wait{HandBackWaitMs / 1000, (HandBackWaitMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof(wait));
    bool sent = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        reason = "no listener on " + path + ": " + std::strerror(errno);
    } else {
        // With MSG_NOSIGNAL a peer that has closed gives an EPIPE error instead of a SIGPIPE,
        // whose default action ends the process.
        const ssize_t written = ::send(fd, message.data(), message.size(), MSG_NOSIGNAL);
        sent = written == static_cast<ssize_t>(message.size());
        if (!sent) reason = "could not write to " + path + ": " + std::strerror(errno);
    }
    ::close(fd);
    return sent;
}

}  // namespace qvp
