/*
 * Finds one log's copy by name; the pointer dies with its map entry.
 */
#include "core/SurveyLogs/SurveyLogsSnapshot.h"

const TSurveyLogCopy* TSurveyLogsSnapshot::Find(const std::string& name) const
{
    const auto it = logs.find(name);
    return it == logs.end() ? nullptr : &it->second;
}
