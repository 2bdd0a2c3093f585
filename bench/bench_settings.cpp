// Loading and saving the settings file when it has grown to 16 MB (the most
// the program reads): the settings sections followed by sections of other
// keys, as columns, reports and placements pile up. A normal file is a few
// kilobytes; the small cases show what a load costs then. Run by hand:
//   build/default/bench/bench_settings
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "core/Logging/LogManager.h"
#include "core/Settings/SettingsManager.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t LargeFileBytes = 16'000'000;

// A folder of its own, removed at exit.
struct TFolder {
    TFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "bench_settings.XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        path = pattern;
    }
    ~TFolder()
    {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

// The settings file of a fresh manager, padded with other sections up to `bytes`.
std::string MakeSettingsFile(const fs::path& folder, std::uintmax_t bytes)
{
    TLogManager::Instance().SoftwareLog().SetLevel(LogError);
    TSettingsManager settings(folder.string());
    settings.SaveIni();
    const std::string path = settings.IniFilePath();
    std::ofstream out(path, std::ios::binary | std::ios::app);
    for (int section = 0; fs::file_size(path) < bytes; ++section) {
        out << "\n[Layout" << section << "]\n";
        for (int key = 0; key < 200; ++key)
            out << "Column" << key << "=Visible,Width=" << 60 + key % 40 << ",Order=" << key << "\n";
        out.flush();
    }
    return path;
}

void LoadSettings(benchmark::State& state)
{
    TFolder folder;
    const std::string path = MakeSettingsFile(folder.path, static_cast<std::uintmax_t>(state.range(0)));
    for (auto _ : state) {
        TSettingsManager settings(folder.path.string());  // loads the file
        benchmark::DoNotOptimize(&settings);
    }
    state.counters["file_bytes"] = static_cast<double>(fs::file_size(path));
}
BENCHMARK(LoadSettings)->Arg(0)->Arg(LargeFileBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

void SaveSettings(benchmark::State& state)
{
    TFolder folder;
    const std::string path = MakeSettingsFile(folder.path, static_cast<std::uintmax_t>(state.range(0)));
    TSettingsManager settings(folder.path.string());
    for (auto _ : state) settings.SaveIni();
    state.counters["file_bytes"] = static_cast<double>(fs::file_size(path));
}
BENCHMARK(SaveSettings)->Arg(0)->Arg(LargeFileBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
