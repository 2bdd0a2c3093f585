#pragma once
// What a survey file's load tells while it runs, and how it is asked to
// stop. The load calls it from its own thread (and the reading's helpers
// ask StopAsked from theirs).
#include <cstdint>
#include <string>

class ILoadProgress {
public:
    virtual ~ILoadProgress() = default;

    // The step the load is at; `count` is what it counted so far (stations
    // read), or -1 when the step counts nothing.
    virtual void Step(const std::string& text, std::int32_t count) = 0;
    // Any thread. True once the load is to stop: it then takes nothing of the file.
    virtual bool StopAsked() const = 0;
};
