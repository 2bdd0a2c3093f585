#pragma once
// The starting station of a survey log: depth, coordinates and angles from
// which its first station is computed.
#include "core/Stations/SurveyLogStation.h"

class TSurveyLogTieIn : public TSurveyLogStation {
public:
    // Depth 0 at the origin, comment "Tie In Station".
    TSurveyLogTieIn();
    TSurveyLogTieIn(const TJson& object, const std::string& surveyName, std::int32_t stationNumber,
                    std::uint32_t index);
    TSurveyLogTieIn(const TSurveyLogTieIn& other) = default;
    TSurveyLogTieIn& operator=(const TSurveyLogTieIn& other) = default;

    // The eight summary members; the effective angles are written.
    void WriteJson(TJson& object) const;
};
