#pragma once
// Parameters of one survey log: name, role, colour, calculation method,
// vertical-section plane, distance thresholds, hole radius and tie-in.
#include <cstdint>
#include <string>

#include "core/Stations/DistanceComponents.h"
#include "core/Stations/QualityControl.h"
#include "core/Stations/SurveyLogTieIn.h"
#include "core/common/JsonHelper.h"
#include "core/common/MXLock.h"

class TSurveyLogSettings {
public:
    static constexpr std::uint16_t ActiveSurvey = 0;
    static constexpr std::uint16_t CollisionDetectSurvey = 1;
    static constexpr std::uint16_t ProposedPlan = 2;

    TSurveyLogSettings();
    TSurveyLogSettings(const TSurveyLogSettings& other);
    TSurveyLogSettings& operator=(const TSurveyLogSettings& other);

    void ReadJson(const TJson& object);
    void WriteJson(TJson& object) const;

    // Stores the total of the minimum thresholds only; its components stay.
    void Setup(const TSurveyLogStation& tieInSource, double verticalSectionPlane, std::uint16_t method,
               std::uint16_t logType, double minimumDistanceThreshold, double holeRadius, TColourRef colour);
    // Angles, coordinates and depth of the station; tool faces 0.
    void SetTieIn(const TSurveyLogStation& station);
    void SetSurveyName(const std::string& name);
    void SetSurveyColour(TColourRef colour);

    std::string GetSurveyName() const;
    double GetVerticalSectionPlane() const;
    std::uint16_t GetCalculationMethod() const;
    std::string GetCalculationMethodName() const;
    std::uint16_t GetSurveyLogType() const;
    bool IsActiveSurvey() const;
    bool IsCollisionDetectSurvey() const;
    bool IsProposedPlan() const;
    double GetHoleRadius() const;
    TColourRef GetSurveyColour() const;
    TDistanceComponents GetMinDistanceThresholds() const;
    TDistanceComponents GetMaxDistanceThresholds() const;
    TSurveyLogTieIn CopyTieInStation() const;
    // The held tie-in, for the owning log while it holds its own lock.
    TSurveyLogTieIn& TieIn() { return tieIn_; }
    const TSurveyLogTieIn& TieIn() const { return tieIn_; }

private:
    // Closure, its direction, vertical section and left/right of the tie-in
    // from its coordinates and the plane.
    void UpdateTieInClosure();

    mutable TMutex settingsLock_;
    double verticalSectionPlane_ = 0;
    std::uint16_t calculationMethod_ = 0;
    std::string surveyName_;
    std::uint16_t surveyLogType_ = ActiveSurvey;
    TColourRef surveyColour_ = 0;
    TDistanceComponents minThresholds_{8.246211, 4, 4};
    TDistanceComponents maxThresholds_{5, 5, 5};
    double holeRadius_ = 0;
    TSurveyLogTieIn tieIn_;
};
