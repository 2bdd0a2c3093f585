#pragma once
// A fresh folder for the files a target writes, in memory where the system
// offers it: a target that writes a file for every input is then not held
// up by the disk.
#include <cstdio>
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

// The input as a file, for the readers that take a path.
inline void WriteFuzzFile(const std::string& path, const std::string& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0)
        std::abort();
}
