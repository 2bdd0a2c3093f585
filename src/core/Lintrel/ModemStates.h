#pragma once
// History of modem status snapshots, one per second at most, and the
// "ModemLog.txt" file that gets one line per snapshot request.
#include <cstdint>
#include <ctime>
#include <map>
#include <string>
#include <utility>

#include "core/Lintrel/DownholeModem.h"
#include "core/Lintrel/UpholeModem.h"
#include "core/common/MXLock.h"

class TModemStates {
public:
    static constexpr const char* ModemLogFileName = "ModemLog.txt";

    TModemStates() = default;
    TModemStates(const TModemStates&) = delete;
    TModemStates& operator=(const TModemStates&) = delete;

    // Appends the line to folder/ModemLog.txt (creating the folder) and keeps
    // a copy of both records. Throws std::runtime_error when the file cannot
    // be written; nothing is stored then.
    void AppendToLog(TUpholeModem& uphole, TDownholeModem& downhole, const std::string& folder);
    void AppendToLog(TUpholeModem& uphole, TDownholeModem& downhole, const std::string& folder, std::time_t now);

    // Uptime difference of the newest snapshot; 0 without snapshots.
    std::int32_t LatestUptimeDifference();
    std::size_t Count();
    // Copies of the snapshot taken at that second (reset records when none).
    std::pair<TUpholeModem, TDownholeModem> SnapshotAt(std::int32_t second);
    bool HasSnapshot(std::int32_t second);

    // |(int16)(uphole uptime - downhole uptime)|, 0 to 32768.
    static std::int32_t UptimeDifference(TModem& uphole, TModem& downhole);
    // "yy-mm-dd hh:nn:ss " + summaries + CR, local time.
    static std::string LogLine(TUpholeModem& uphole, TDownholeModem& downhole, std::time_t now);

private:
    TMutex Mutex;  // the history is read from more than one thread
    std::map<std::int32_t, std::pair<TUpholeModem, TDownholeModem>> Snapshots;
};
