#pragma once
// A fresh folder for the files a target writes, in memory where the system
// offers it: a target that writes a file for every input is then not held
// up by the disk.
#include <cstdlib>
#include <string>

#include <unistd.h>

inline std::string MakeFuzzFolder()
{
    for (const char* base : {"/dev/shm", "/tmp"}) {
        std::string pattern = std::string(base) + "/qvfuzz-XXXXXX";
        if (::mkdtemp(pattern.data()))
            return pattern;
    }
    std::abort();
}
