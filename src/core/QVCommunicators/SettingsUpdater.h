#pragma once
// Carries the effective measurement settings to a surveying tool and takes
// back what the tool then reports holding.
#include "core/Packets/SurveyParamsPacket.h"

class ICommunicator;
class TMeasurementSettings;
class TSettingsManager;

class TSettingsUpdater : public TSurveyParamsPacket {
public:
    using TSurveyParamsPacket::TSurveyParamsPacket;
    // True when the tool now holds the effective settings. The first filter,
    // bin, limit or flip command that fails ends it with false (what went
    // before stays on the tool, the tool-held settings are not touched).
    bool SendSurveySettings(ICommunicator& communicator, TSettingsManager& settings);
    // The last packet read into `measurement`: bins first; a filter code the
    // program does not know stops there with false, keeping filter and flips.
    bool ApplyToSettings(TMeasurementSettings& measurement) const;
};
