/*
 * Loads fixed fonts, fills survey logs from plain specs, and reads back or stores the pictures
 * drawn from them. PadWells::Add builds both its wells through AddLog and then has the distances
 * between them computed. PinPlotFonts keeps a flag for the whole process, so suites and single
 * tests may each call it.
 */
#include "tests/gui/Painters/PainterFixture.h"

#include <filesystem>
#include <numbers>

#include <QFontDatabase>

#include <gtest/gtest.h>

#include "core/SurveyLogs/SurveyLogs.h"

void PinPlotFonts()
{
    static const char* const files[] = {
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
        "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
        "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf",
    };
    static bool pinned = false;
    if (pinned) return;
    for (const char* file : files)
        ASSERT_GE(QFontDatabase::addApplicationFont(QString::fromLatin1(file)), 0) << file;
    // Set only once every file has loaded: a failed ASSERT_GE returns early, and the next call
    // tries again.
    pinned = true;
}

void AddLog(TSurveyLogs& logs, const TLogSpec& spec)
{
    constexpr double Deg = std::numbers::pi / 180;
    ASSERT_TRUE(logs.AddSurveyLog(spec.name));
    logs.EditSurveyLog(spec.name, [&](TSurveyLog& log) {
        TSurveyLogStation tieIn(spec.tieIn[0], 0, 0);
        tieIn.SetCoordinates(spec.tieIn[1], spec.tieIn[2], spec.tieIn[3]);
        log.SetSettings(tieIn, 0, 0, spec.type, spec.threshold, 0, spec.colour);
        // Specs give degrees, the stations take radians: 30 becomes about 0.524.
        for (const auto& [depth, inc, azi] : spec.stations)
            log.AddStation(TSurveyLogStation(depth, inc * Deg, azi * Deg));
        log.Recalculate();
    });
}

void PadWells::Add(TSurveyLogs& logs)
{
    AddLog(logs, {"Active", TSurveyLogSettings::ActiveSurvey, ActiveColour, 10, {0, 0, 0, 0},
                  {{100, 0, 0}, {200, 30, 0}, {300, 50, 0}, {400, 60, 0}, {500, 60, 0}}});
    AddLog(logs, {"Offset", TSurveyLogSettings::CollisionDetectSurvey, OffsetColour, 80, {0, 0, 0, 0},
                  {{30, 0, 180}, {130, 90, 180}, {230, 90, 180}, {330, 90, 180}}});
    // Needs both logs in place, since the distances run between them.
    logs.UpdateDistances();
}

std::uint32_t PixelColour(const QImage& image, int x, int y)
{
    // Red goes in the lowest byte, the reverse of QRgb: red 0x1E, green 0x64 and blue 0xB4 give
    // 0xB4641E.
    const QRgb p = image.pixel(x, y);
    return static_cast<std::uint32_t>(qRed(p)) | (static_cast<std::uint32_t>(qGreen(p)) << 8) |
           (static_cast<std::uint32_t>(qBlue(p)) << 16);
}

std::string SaveArtefact(const QImage& image, const std::string& name)
{
    const std::filesystem::path dir(QV_ARTEFACT_DIR);
    std::filesystem::create_directories(dir);
    const std::string path = (dir / (name + ".png")).string();
    EXPECT_TRUE(image.save(QString::fromStdString(path))) << path;
    return path;
}
