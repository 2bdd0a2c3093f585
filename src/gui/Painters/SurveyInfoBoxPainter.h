#pragma once
// The station info box of the planning view: the details of the selected or
// hovered station, or a short help with the axis values under the pointer.
// Everything outside the box is painted in the key colour.
#include <cstdint>
#include <vector>

#include <QImage>
#include <QString>

class QPainter;
class TDisplaySettings;
class TSurveyLogStation;

class TSurveyInfoBoxPainter {
public:
    static constexpr std::uint32_t KeyColour = 0x000038;
    static constexpr std::uint32_t TextColour = 0x525252;
    static constexpr double Border = 3.0;
    // As large as the legend's text: at 7 points the lines stood 7 pixels
    // high, too small to read on the larger screens the view fills.
    static constexpr int FontSize = 10;
    static constexpr int TitleFontSize = 12;

    explicit TSurveyInfoBoxPainter(TDisplaySettings& display);
    TSurveyInfoBoxPainter(const TSurveyInfoBoxPainter&) = delete;
    TSurveyInfoBoxPainter& operator=(const TSurveyInfoBoxPainter&) = delete;

    // The station, or null for the help text.
    void Paint(int width, int height, QPainter& target, const TSurveyLogStation* station);
    int ReportedWidth() const { return reportedWidth_; }
    int ReportedHeight() const { return reportedHeight_; }
    // The lines the last paint wrote, in order.
    const std::vector<QString>& WrittenLines() const { return written_; }

    // Axis values under the pointer, shown without a station.
    float cursorX = 0;
    float cursorY = 0;

private:
    std::vector<QString> StationLines(const TSurveyLogStation& station) const;

    TDisplaySettings& display_;
    QImage bitmap_;
    int reportedWidth_ = 0;
    int reportedHeight_ = 0;
    std::vector<QString> written_;
};
