/*
 * Turns SIGTERM and SIGINT into bytes on one process-wide pipe: the handler writes a byte, which
 * keeps the read end readable until Drain empties it.
 */
#include "platform/SignalPipe.h"

#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace qvp {

namespace {

int Pipe[2] = {-1, -1};

extern "C" void OnSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(Pipe[1], &byte, 1);
}

}  // namespace

TSignalPipe::TSignalPipe()
{
    if (Pipe[0] >= 0) return;
    // Non-blocking at both ends: a full pipe cannot stall the handler, and the last read in Drain
    // returns instead of waiting.
    if (::pipe2(Pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        Pipe[0] = Pipe[1] = -1;
        return;
    }
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

TSignalPipe::~TSignalPipe()
{
    if (Pipe[0] < 0) return;
    // The default actions come back before the descriptors close, so a later signal does not write
    // to a closed or reused one.
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    ::close(Pipe[0]);
    ::close(Pipe[1]);
    Pipe[0] = Pipe[1] = -1;
}

bool TSignalPipe::IsOpen() const { return Pipe[0] >= 0; }

int TSignalPipe::ReadDescriptor() const { return Pipe[0]; }

bool TSignalPipe::Drain()
{
    char buffer[16];
    bool any = false;
    while (Pipe[0] >= 0 && ::read(Pipe[0], buffer, sizeof(buffer)) > 0) any = true;
    return any;
}

}  // namespace qvp
