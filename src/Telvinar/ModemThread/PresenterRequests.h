#pragma once
// What the modem thread and its commands ask of the utility's main
// presenter, carried out on the presenter's own thread.
#include <cstdint>

namespace Telvinar {

// What the modem thread and the window ask of the presenter.
enum class ERequest : std::int32_t {
    Refresh = 0,  // refresh the status area
    Stop = 1,     // stop the running command
};

class IPresenterRequests {
public:
    virtual ~IPresenterRequests() = default;
    // Callable from any thread; a request already waiting is not queued again.
    virtual void PostRequest(ERequest request) = 0;
};

}  // namespace Telvinar
