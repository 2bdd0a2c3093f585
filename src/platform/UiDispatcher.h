#pragma once
// The one way into the user-interface thread. Worker threads never touch a
// window: they hand a call to the dispatcher and wait until the
// user-interface thread has run it.
#include <functional>

namespace qvp {

class IUiDispatcher {
public:
    virtual ~IUiDispatcher() = default;

    // Runs `call` on the user-interface thread and returns when it has run;
    // on that thread it runs at once. An exception thrown by the call reaches
    // the caller. Returns false, without running the call, once the
    // dispatcher is shutting down.
    [[nodiscard]] virtual bool Invoke(const std::function<void()>& call) = 0;

    virtual bool IsUiThread() const = 0;

    // Refuses every further call and wakes every waiting caller with a
    // refusal, so no worker blocked in a call can hold up the exit.
    virtual void Shutdown() = 0;
    virtual bool IsShutDown() const = 0;

    // Lets the user-interface thread handle its pending window events once
    // (repaints after a progress line). Only meaningful on that thread.
    virtual void ProcessPendingEvents() {}
};

}  // namespace qvp
