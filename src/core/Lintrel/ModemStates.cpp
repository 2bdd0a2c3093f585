/*
 * Turns a pair of modem records into one text line, appends it to the log file, then keeps a copy
 * of both in a map keyed by the second. The file comes first, so a write that throws leaves the
 * history as it was. Mutex guards only the map and is not held during the file write.
 */
#include "core/Lintrel/ModemStates.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

std::int32_t TModemStates::UptimeDifference(TModem& uphole, TModem& downhole)
{
    // Subtracts modulo 65536, so a count that wrapped still compares closely: uphole 5 and
    // downhole 65530 give 11, not 65525.
    const auto diff = static_cast<std::int16_t>(
        static_cast<std::uint16_t>(static_cast<std::uint32_t>(uphole.GetUptime()) -
                                   static_cast<std::uint32_t>(downhole.GetUptime())));
    // Held in 32 bits so that -32768 can become 32768.
    const std::int32_t wide = diff;
    return wide < 0 ? -wide : wide;
}

std::string TModemStates::LogLine(TUpholeModem& uphole, TDownholeModem& downhole, std::time_t now)
{
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%y-%m-%d %H:%M:%S ", &local);
    return stamp + uphole.SummaryText() + "/" + downhole.SummaryText() + "\r";
}

void TModemStates::AppendToLog(TUpholeModem& uphole, TDownholeModem& downhole, const std::string& folder)
{
    AppendToLog(uphole, downhole, folder, std::time(nullptr));
}

void TModemStates::AppendToLog(TUpholeModem& uphole, TDownholeModem& downhole, const std::string& folder,
                               std::time_t now)
{
    const fs::path dir(folder);
    const fs::path file = dir / ModemLogFileName;
    std::error_code ec;
    if (!fs::exists(file, ec)) {
        // Creating a folder that already exists is no error, so only a real failure throws.
        fs::create_directories(dir, ec);
        if (ec) throw std::runtime_error("Cannot create folder " + dir.string() + ": " + ec.message());
    }
    const std::string line = LogLine(uphole, downhole, now);
    {
        std::ofstream out(file, std::ios::binary | std::ios::app);
        if (!out) throw std::runtime_error("Cannot open " + file.string() + ": " + std::strerror(errno));
        out.write(line.data(), static_cast<std::streamsize>(line.size()));
        // Closing flushes the buffer, so a write that fails only at this point is still caught by
        // the check below.
        out.close();
        if (!out) throw std::runtime_error("Cannot write " + file.string() + ": " + std::strerror(errno));
    }
    TMXLock lock(Mutex);
    // The first snapshot of a second stays.
    Snapshots.try_emplace(static_cast<std::int32_t>(now), uphole, downhole);
}

std::int32_t TModemStates::LatestUptimeDifference()
{
    TMXLock lock(Mutex);
    if (Snapshots.empty()) return 0;
    // Newest means the highest second, which is not the last one added if the clock was set back.
    auto& latest = Snapshots.rbegin()->second;
    return UptimeDifference(latest.first, latest.second);
}

std::size_t TModemStates::Count()
{
    TMXLock lock(Mutex);
    return Snapshots.size();
}

bool TModemStates::HasSnapshot(std::int32_t second)
{
    TMXLock lock(Mutex);
    return Snapshots.count(second) != 0;
}

std::pair<TUpholeModem, TDownholeModem> TModemStates::SnapshotAt(std::int32_t second)
{
    TMXLock lock(Mutex);
    const auto it = Snapshots.find(second);
    if (it == Snapshots.end()) return {TUpholeModem(), TDownholeModem()};
    return {it->second.first, it->second.second};
}
