#pragma once
// A broken promise of a decoder ends the run with the promise named, so a
// finding says what it found.
#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void FuzzFail(const char* promise)
{
    std::fprintf(stderr, "fuzz: broken promise: %s\n", promise);
    std::abort();
}
