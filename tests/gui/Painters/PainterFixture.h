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

// A pixel of an image as a 0xBBGGRR value, the way the plots name colours.
std::uint32_t PixelColour(const QImage& image, int x, int y);

// Saves the image as <name>.png among the test's artefacts; the path.
std::string SaveArtefact(const QImage& image, const std::string& name);
