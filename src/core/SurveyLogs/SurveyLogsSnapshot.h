#pragma once
// Every survey log as it stood at one moment, taken in one step under the
// collection's lock. Views draw and hit-test from it on their own thread
// while the tool thread goes on adding stations to the live logs.
//
// Copying a snapshot is cheap: each log's copy shares its stations. Taken
// again over an earlier snapshot, a log unchanged since keeps its copy and
// a changed one copies only what changed (SurveyLogs/SurveyLogCopy.h).
#include <cstdint>
#include <map>
#include <string>

#include "core/SurveyLogs/SurveyLogCopy.h"

class TSurveyLogsSnapshot {
public:
    // Change stamp of the copy (common/ChangeStamp.h); 0 before the first.
    std::uint64_t stamp = 0;
    std::string activeName;
    std::map<std::string, TSurveyLogCopy> logs;

    bool IsTaken() const { return stamp != 0; }
    const TSurveyLogCopy* Find(const std::string& name) const;
};
