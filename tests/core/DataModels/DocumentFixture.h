#pragma once
// A survey document as the program has it: a settings manager and a
// calibration holder on folders of their own, a captured software log, and
// the document over them. Tests that move files between computers use two.
#include <string>

#include <gtest/gtest.h>

#include "core/DataModels/SurveyData.h"
#include "core/DataModels/TimeDepthLog.h"
#include "core/Settings/OptionSettings.h"
#include "core/Settings/SettingsManager.h"
#include "core/Stations/DepthKey.h"
#include "core/SurveyLogs/SurveyLogs.h"
#include "tests/core/DataModels/RawStationsFixture.h"

namespace doctest {

using namespace dmtest;

// A cheap packet that is never solved.
inline TGyroDataModel Packet(std::uint16_t number)
{
    qvsim::TSimGyro gyro;
    gyro.station = number;
    return ModelOf(gyro);
}

struct TOpenDocument {
    explicit TOpenDocument(const std::string& surveyName = "Well 7", bool latitudeSet = true)
    {
        if (latitudeSet)
            settings.GetSurveySettings().SetLatitude(52 * Deg);
        settings.GetOptionSettings().SetSurveyDataDirectory(folder / "Surveys");
        settings.GetOptionSettings().SetSurveyName(surveyName);
    }

    TRawStations& Raw() { return *doc.GetRawStations(); }
    TTimeDepthLog& TimeDepth() { return *doc.GetTimeDepthLog(); }
    TSurveyLogs& Logs() { return *doc.GetSurveyLogs(); }

    TTempDir folder;
    TSettingsManager settings{folder / "Settings"};
    TQVCalibration holder{folder / "Data"};
    TCapturedLog log;
    TSurveyData doc{settings, holder, log.Log()};
};

// Raw stations `from` to `from + count - 1`, at 10 m a number.
inline void AddStations(TOpenDocument& d, int from, int count)
{
    for (int n = from; n < from + count; ++n)
        d.doc.AddRawStation(Packet(static_cast<std::uint16_t>(n)), n, 10.0 * n);
}

class Document : public ::testing::Test {
protected:
    void SetUp() override { ResetCompassStation(); }
    void TearDown() override { ResetCompassStation(); }

    TTempDir files;
    const qvsim::TSynthCalibration calA = proctest::RealisticCalibration();
    const qvsim::TSynthCalibration calB = OtherCalibration();
};

}  // namespace doctest
