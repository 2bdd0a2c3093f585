#pragma once
// Re-entrant mutex and its scoped lock. Every guarded object owns a TMutex;
// a copy of such an object gets a fresh mutex of its own.
#include <pthread.h>

#include <mutex>
#include <utility>

class TMutex {
public:
    TMutex() = default;
    TMutex(const TMutex&) noexcept {}
    TMutex& operator=(const TMutex&) noexcept { return *this; }
    // The library leaves a statically initialised system lock alone when it
    // goes; ending it here tells a checker (ThreadSanitizer) that a later
    // lock at the same address is another one, not this one taken in another
    // order.
    ~TMutex() { pthread_mutex_destroy(m_.native_handle()); }

    void Acquire() { m_.lock(); }
    void Release() { m_.unlock(); }

    // Lockable, so std::scoped_lock and condition_variable_any work too.
    void lock() { m_.lock(); }
    void unlock() { m_.unlock(); }
    bool try_lock() { return m_.try_lock(); }

private:
    std::recursive_mutex m_;
};

class TMXLock {
public:
    explicit TMXLock(TMutex& mutex) : mutex_(&mutex) { mutex_->Acquire(); }
    ~TMXLock()
    {
        mutex_->Release();
        mutex_ = nullptr;
    }
    TMXLock(const TMXLock&) = delete;
    TMXLock& operator=(const TMXLock&) = delete;

private:
    TMutex* mutex_;
};

// One field read or written under its object's mutex: the body of most
// accessors of guarded objects.
template <class T>
T ReadLocked(TMutex& mutex, const T& field)
{
    TMXLock lock(mutex);
    return field;
}

template <class T, class U>
void WriteLocked(TMutex& mutex, T& field, U&& value)
{
    TMXLock lock(mutex);
    field = std::forward<U>(value);
}
