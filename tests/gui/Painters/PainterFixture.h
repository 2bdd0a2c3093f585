#pragma once
// Survey logs for the plot tests and the fonts the plots are checked with.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <QColor>
#include <QImage>

class TSurveyLogs;

// Registers the packaged font files with the application, so every run
// measures and draws the same glyphs.
void PinPlotFonts();

struct TLogSpec {
    std::string name;
    std::uint16_t type;
    std::uint32_t colour;
    double threshold;
    // Tie-in: depth, north/south, east/west and true vertical depth (metres).
    std::array<double, 4> tieIn;
    // Stations: depth (metres), inclination and azimuth (degrees).
    std::vector<std::array<double, 3>> stations;
};

// Adds the log with its settings and stations, computed from its tie-in.
void AddLog(TSurveyLogs& logs, const TLogSpec& spec);

// Two wells from one pad. The active well drops vertically to 100 m, then
// builds north; the offset well (a collision log, threshold 80 m) turns
// south at once and runs level at about 94 m, so only the active station at
// 100 m lies inside the threshold: 64 m from the offset's 130 m, ratio 0.8.
namespace PadWells {
constexpr std::uint32_t ActiveColour = 0xB4641E;
constexpr std::uint32_t OffsetColour = 0x1E8C28;
void Add(TSurveyLogs& logs);
}  // namespace PadWells

// A pixel of an image as a 0xBBGGRR value, the way the plots name colours.
std::uint32_t PixelColour(const QImage& image, int x, int y);

// Saves the image as <name>.png among the test's artefacts; the path.
std::string SaveArtefact(const QImage& image, const std::string& name);
