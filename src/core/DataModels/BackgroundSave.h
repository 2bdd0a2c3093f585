#pragma once
// Runs a save on a thread of its own, so the caller (the tool thread, between
// two packets) does not wait for a file that grows with the survey. Requests
// made while a save runs are folded into one more save, which copies the
// document as it is when that save starts: the newest state wins, and what
// was in the document at a request is on disk once the save running then and
// the one after it have ended. The thread starts with the first request and
// sleeps while nothing is asked.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class TBackgroundSave {
public:
    // `save` runs on the saving thread, one call at a time, and returns why
    // it failed (empty when it did not); `failed` hears that after the save
    // counts as ended, so a wait for the saves never waits for a report.
    TBackgroundSave(std::function<std::string()> save, std::function<void(const std::string&)> failed);
    // Ends a save asked for before, then the thread.
    ~TBackgroundSave();
    TBackgroundSave(const TBackgroundSave&) = delete;
    TBackgroundSave& operator=(const TBackgroundSave&) = delete;

    // Any thread; returns at once.
    void Request();
    // Returns once every save requested before the call has ended. Not on
    // the saving thread.
    void WaitForSaves();

private:
    void Run();

    std::function<std::string()> save_;
    std::function<void(const std::string&)> failed_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    // Requests counted as they come; a save started at request n covers all
    // requests up to n.
    std::uint64_t requested_ = 0;
    std::uint64_t covered_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};
