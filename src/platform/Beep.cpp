/*
 * Keeps one process-wide hook behind a mutex and calls a copy of it.
 */
#include "platform/Beep.h"

#include <mutex>

namespace qvp {

namespace {
std::mutex& HookMutex()
{
    static std::mutex mutex;
    return mutex;
}
TBeepHook& Hook()
{
    static TBeepHook hook;
    return hook;
}
}  // namespace

void SetBeepHook(TBeepHook hook)
{
    std::lock_guard lock(HookMutex());
    Hook() = std::move(hook);
}

void Beep(int frequencyHz, int durationMs)
{
    TBeepHook hook;
    {
        // Copied under the lock but run after its release, so a hook may call SetBeepHook without
        // deadlock.
        std::lock_guard lock(HookMutex());
        hook = Hook();
    }
    if (hook) hook(frequencyHz, durationMs);
}

}  // namespace qvp
