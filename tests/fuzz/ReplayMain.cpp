// In the ordinary test build every fuzz target is linked into one program
// with this main instead of libFuzzer: `fuzz_replay <target> <folder|file>...`
// runs the named target once on every file of the folders it is given (the
// seeds and the inputs that once found a fault), each in a buffer of exactly
// its size, so the test presets check them too.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/fuzz/ReplayTargets.h"

int main(int argc, char** argv)
{
    const TReplayTarget* target = nullptr;
    if (argc > 1)
        for (std::size_t i = 0; i < ReplayTargetCount; ++i)
            if (std::string_view(ReplayTargets[i].Name) == argv[1]) target = &ReplayTargets[i];
    if (!target) {
        std::fprintf(stderr, "usage: %s <target> <folder or file>...; targets:", argv[0]);
        for (std::size_t i = 0; i < ReplayTargetCount; ++i) std::fprintf(stderr, " %s", ReplayTargets[i].Name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    // The target sees the arguments libFuzzer would give it: the program, then the inputs.
    argv[1] = argv[0];
    --argc;
    ++argv;
    if (target->Initialize)
        target->Initialize(&argc, &argv);
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        std::error_code ec;
        if (std::filesystem::is_directory(argv[i], ec)) {
            for (const auto& entry : std::filesystem::directory_iterator(argv[i]))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
        } else if (std::filesystem::is_regular_file(argv[i], ec)) {
            files.emplace_back(argv[i]);
        }
    }
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::fprintf(stderr, "no inputs to replay\n");
        return 1;
    }
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto exact = std::make_unique<std::uint8_t[]>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), exact.get());
        std::printf("replay %s (%zu bytes)\n", file.string().c_str(), bytes.size());
        std::fflush(stdout);
        target->TestOneInput(exact.get(), bytes.size());
    }
    std::printf("replayed %zu inputs\n", files.size());
    return 0;
}
