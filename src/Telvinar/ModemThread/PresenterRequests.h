#pragma once
// What the modem thread and its commands ask of the utility's main
// presenter: requests by code, carried out on the presenter's own thread.
#include <cstdint>

namespace Telvinar {

class IPresenterRequests {
public:
    static constexpr std::int32_t RefreshRequest = 0;  // refresh the status area
    static constexpr std::int32_t StopRequest = 1;     // stop the running command

    virtual ~IPresenterRequests() = default;
    // Callable from any thread; a code already waiting is not queued again.
    virtual void PostRequest(std::int32_t code) = 0;
};

}  // namespace Telvinar
