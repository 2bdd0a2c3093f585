/*
 * Keeps a sorted list of serial devices and, on its own thread, compares it with a fresh listing
 * to report removals and arrivals. The thread sleeps in poll() on the stop signal and, where a
 * folder is watched, on an inotify descriptor. The destructor signals the stop and joins the
 * thread before it closes that descriptor, which the thread uses until then.
 */
#include "platform/PollingDeviceWatcher.h"

#include <algorithm>
#include <cerrno>
#include <iterator>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "platform/SerialPort.h"

namespace qvp {

TPollingDeviceWatcher::TPollingDeviceWatcher()
    : TPollingDeviceWatcher([] { return TSerialPort::EnumSerialDevices(); }, 1000, "/dev")
{
}

TPollingDeviceWatcher::TPollingDeviceWatcher(TEnumerate enumerate, std::uint32_t intervalMs,
                                             const std::string& changesIn)
    : enumerate_(std::move(enumerate)), intervalMs_(intervalMs), known_(enumerate_())
{
    // std::set_difference in Look needs both lists sorted. Devices present now count as known and
    // bring no Arrival.
    std::sort(known_.begin(), known_.end());
    if (!changesIn.empty()) {
        changes_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        if (changes_ >= 0 && ::inotify_add_watch(changes_, changesIn.c_str(), IN_CREATE | IN_DELETE | IN_ATTRIB) < 0) {
            ::close(changes_);
            changes_ = -1;
        }
    }
    // Started last, since Run uses the members set above.
    thread_ = std::thread([this] { Run(); });
}

TPollingDeviceWatcher::~TPollingDeviceWatcher()
{
    stop_.Signal();
    thread_.join();
    if (changes_ >= 0) ::close(changes_);
}

std::vector<std::string> TPollingDeviceWatcher::SerialDevices()
{
    auto now = enumerate_();
    std::sort(now.begin(), now.end());
    return now;
}

bool TPollingDeviceWatcher::WaitForChange(int ms)
{
    // Real time: how often to look is no protocol wait.
    pollfd watched[2] = {{stop_.Descriptor(), POLLIN, 0}, {changes_, POLLIN, 0}};
    int r;
    while ((r = ::poll(watched, changes_ >= 0 ? 2 : 1, ms)) < 0 && errno == EINTR) {
    }
    // Stop wins when both descriptors are ready, so stopping is not taken for a change.
    if (r <= 0 || watched[0].revents != 0) return false;
    char events[4096];
    // Drains the queue, so a burst of events counts as one change; leftovers would wake the next
    // poll at once.
    while (::read(changes_, events, sizeof events) > 0) {
    }
    return true;
}

void TPollingDeviceWatcher::Look()
{
    const std::vector<std::string> now = SerialDevices();
    std::vector<std::string> gone, came;
    // With a, b known and b, c present now, a is gone and c came.
    std::set_difference(known_.begin(), known_.end(), now.begin(), now.end(), std::back_inserter(gone));
    std::set_difference(now.begin(), now.end(), known_.begin(), known_.end(), std::back_inserter(came));
    known_ = now;
    for (const auto& path : gone) Notify(EDeviceChange::Removal, path);
    for (const auto& path : came) Notify(EDeviceChange::Arrival, path);
}

void TPollingDeviceWatcher::Run()
{
    const int interval = static_cast<int>(intervalMs_);
    while (!stop_.IsSignalled()) {
        if (changes_ < 0) {
            WaitForChange(interval);
        } else if (WaitForChange(-1)) {
            // A device may show in the tty list a moment after its file
            // appears: look at each change, and once more when it settled.
            do {
                Look();
            } while (WaitForChange(interval));
        }
        if (!stop_.IsSignalled()) Look();
    }
}

}  // namespace qvp
