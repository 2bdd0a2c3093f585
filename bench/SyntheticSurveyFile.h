#pragma once
// A survey file as a long survey leaves it, for the benchmarks that save,
// load and open one: `count` measured raw stations (synthetic packets of a
// realistic calibration, solved) along a 10 km well, the survey's own log
// holding every one of them, two neighbouring wells of count / 10 stations
// each with the distances to them, and count / 10 time/depth entries.
// Written by the program's own save.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/DataModels/QVCalibration.h"
#include "core/DataModels/RawStations.h"
#include "core/DataModels/SurveyData.h"
#include "core/Logging/LogManager.h"
#include "core/Settings/OptionSettings.h"
#include "core/Settings/SettingsManager.h"
#include "core/Settings/SurveySettings.h"
#include "core/SurveyLogs/SurveyLogs.h"
#include "core/common/PacketBytes.h"
#include "tests/sim/SyntheticStation.h"

namespace benchsurvey {

constexpr double Deg = 3.14159265358979323846 / 180.0;
constexpr double LatitudeDeg = 52.0;
constexpr const char* SurveyName = "Bench";

inline qvsim::TSynthCalibration Calibration()
{
    qvsim::TSynthCalibration cal;
    cal.serial = "QV2041";
    cal.matrix = {{{1.0213, 0.0041, -0.0027}, {-0.0033, 0.9871, 0.0052}, {0.0019, -0.0046, 1.0112}}};
    cal.offsets = {1.5031, 1.4962, 1.5108};
    cal.gyroScale = {1.213e7, 0.987e7};
    return cal;
}

inline TCalItem CalibrationItem(const qvsim::TSynthCalibration& cal)
{
    const auto bytes = cal.RecordBytes();
    TCalItem item;
    if (!item.LoadFromToolResponse(BytesToHexText(bytes.data(), bytes.size()), cal.serial))
        std::abort();
    return item;
}

// A settings manager, calibration holder and document on a folder of their own.
struct TDocument {
    explicit TDocument(const std::filesystem::path& folder)
        : settings((folder / "Settings").string()), holder((folder / "Data").string())
    {
        settings.GetSurveySettings().SetLatitude(LatitudeDeg * Deg);
        settings.GetOptionSettings().SetSurveyName(SurveyName);
    }
    TSettingsManager settings;
    TQVCalibration holder;
    TSurveyData doc{settings, holder};
};

// The wells are 10 km long whatever the number of stations: they build
// from vertical to 60 degrees over the first 3 km and hold, turning slowly.
constexpr double WellLength = 10000.0;
constexpr double FirstDepth = 100.0;

inline double InclinationDeg(double depth) { return std::min(60.0, depth / 50.0); }
inline double AzimuthDeg(double depth, double turn) { return turn + 20.0 * std::sin(depth / 2000.0); }

// A neighbouring well of `count` stations starting `east` metres away.
inline void AddOffsetWell(TSurveyLogs& logs, const std::string& name, int count, double east, double turn)
{
    logs.AddSurveyLog(name);
    logs.EditSurveyLog(name, [&](TSurveyLog& log) {
        TSurveyLogStation tieIn(0, 0, 0);
        tieIn.SetCoordinates(0, east, 0);
        log.SetSettings(tieIn, 0, 0, TSurveyLogSettings::CollisionDetectSurvey, 10, 0, 1);
        for (int k = 1; k <= count; ++k) {
            const double depth = FirstDepth + WellLength * k / count;
            log.AddStation(TSurveyLogStation(depth, InclinationDeg(depth) * Deg, AzimuthDeg(depth, turn) * Deg));
        }
        log.Recalculate();
    });
}

// `document` measured station by station, as a survey builds it. Raw
// stations are added before a calibration is active (nothing to solve) and
// then solved together on every usable CPU, which gives the same stations in
// a fraction of the time.
inline void FillDocument(TDocument& document, int count, bool withLogs = true)
{
    // Nothing drains the log queues here; keep them from growing.
    TLogManager::Instance().SoftwareLog().SetLevel(LogError);
    const auto cal = Calibration();
    qvsim::TSynthRandom rng(7);
    for (int i = 0; i < count; ++i) {
        const double depth = FirstDepth + WellLength * i / count;
        qvsim::TSynthPose pose;
        pose.inclinationDeg = std::max(0.5, InclinationDeg(depth) + 0.5 * rng.Normal());
        pose.azimuthDeg = AzimuthDeg(depth, 30.0) + 0.5 * rng.Normal();
        pose.toolFaceDeg = 360.0 * rng.Uniform();
        pose.latitudeDeg = LatitudeDeg;
        pose.indexer = static_cast<std::int32_t>(14400 * rng.Uniform()) - 7200;
        const auto station = qvsim::MakeSyntheticStation(cal, pose, &rng);
        const auto packet = qvsim::SyntheticGyroPacket(station, static_cast<std::uint16_t>(i + 1),
                                                       1700000000u + 30u * static_cast<std::uint32_t>(i));
        document.doc.AddRawStation(TGyroDataModel(packet.data(), packet.size()), 95, depth);
    }
    document.holder.Activate(CalibrationItem(cal));
    document.doc.GetRawStations()->ReprocessAll();
    if (!withLogs)
        return;
    for (int n = 1; n <= count; ++n)
        document.doc.AddStationToSurveyLog(n);
    TSurveyLogs& logs = *document.doc.GetSurveyLogs();
    AddOffsetWell(logs, "Offset 1", count / 10, 30, 45);
    AddOffsetWell(logs, "Offset 2", count / 10, -40, 10);
    logs.UpdateDistances();
    for (int k = 0; k < count / 10; ++k)
        document.doc.AddTimeDepthEntry(1700000000 + 30 * k, 20, FirstDepth + WellLength * k * 10 / count);
}

// The file of such a document at `path`.
inline void WriteSurveyFile(const std::filesystem::path& folder, const std::string& path, int count,
                            bool withLogs = true)
{
    auto document = std::make_unique<TDocument>(folder);
    FillDocument(*document, count, withLogs);
    document->doc.SaveToFile(path);
}

}  // namespace benchsurvey
