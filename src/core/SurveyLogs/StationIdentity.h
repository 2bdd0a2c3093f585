#pragma once
// Names one plotted station without pointing into the survey logs: the log,
// the station's depth key and whether it is the log's tie-in. A view keeps
// this between paints, so a station deleted or a log renamed meanwhile is
// simply not found again. The tie-in carries key 0 and the flag, so it never
// equals a station at depth 0 whose key is also 0.
#include <cstdint>
#include <string>
#include <tuple>

struct TStationIdentity {
    std::string surveyName;
    std::int32_t depthKey = 0;
    bool isTieIn = false;

    friend bool operator==(const TStationIdentity& a, const TStationIdentity& b)
    {
        return a.surveyName == b.surveyName && a.depthKey == b.depthKey && a.isTieIn == b.isTieIn;
    }
    friend bool operator<(const TStationIdentity& a, const TStationIdentity& b)
    {
        return std::tie(a.surveyName, a.isTieIn, a.depthKey) < std::tie(b.surveyName, b.isTieIn, b.depthKey);
    }
};
