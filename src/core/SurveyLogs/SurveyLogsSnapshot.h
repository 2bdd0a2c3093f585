#pragma once
// Every survey log as it stood at one moment, copied in one step under the
// collection's lock. Views draw and hit-test from it on their own thread
// while the tool thread goes on adding stations to the live logs.
#include <cstdint>
#include <map>
#include <string>

#include "SurveyLogs/SurveyLog.h"

class TSurveyLogsSnapshot {
public:
    // Change stamp of the copy (common/ChangeStamp.h); 0 before the first.
    std::uint64_t stamp = 0;
    std::string activeName;
    std::map<std::string, TSurveyLog> logs;

    bool IsTaken() const { return stamp != 0; }
    const TSurveyLog* Find(const std::string& name) const;
};
