#include "gui/Painters/SurveyInfoBoxPainter.h"

#include <algorithm>
#include <cmath>

#include <QFontMetrics>
#include <QPainter>
#include <QPen>

#include "core/Settings/DisplaySettings.h"
#include "core/Stations/SurveyLogStation.h"
#include "core/common/Convert.h"
#include "gui/QtPlatform/Colours.h"
#include "gui/QtPlatform/Fonts.h"
#include "gui/QtPlatform/StdText.h"

namespace {

using Bgr::White;
using Bgr::Black;
const QString Face = QStringLiteral("Tahoma");
// The widest coordinate line the box is made for.
const QString WidthSample = QStringLiteral("NS:99999.99 EW:99999.99");
const QString Title = QStringLiteral("Station Info");
constexpr int FirstTop = 5;
constexpr int LineGap = 3;
// Between the widest line and the frame, both sides together.
constexpr int TextClearance = 6;
constexpr int SmallestFontSize = 6;
// Below the last line: the frame and a row of key colour, which the
// bottom-left pixel must be.
constexpr int BelowLines = 6;

// True when a box ending at `contentHeight` leaves key colour at the bottom.
bool BoxFits(int contentHeight, int height) { return contentHeight + 1 < height; }

}  // namespace

TSurveyInfoBoxPainter::TSurveyInfoBoxPainter(TDisplaySettings& display) : display_(display) {}

std::vector<QString> TSurveyInfoBoxPainter::StationLines(const TSurveyLogStation& station) const
{
    const bool metric = display_.IsMetric();
    // Inclination in the zero convention the grids use: the box names the
    // same reading the operator sees in the survey log grid.
    return {
        QStringLiteral("Station ") + QString::number(station.GetStationNumber()),
        QStringLiteral("MD: ") + Q(station.GetDepthText(2, metric, true)),
        QStringLiteral("N/S: ") + Q(station.GetNorthSouthText(2, metric, true)) + QStringLiteral(" E/W: ") +
            Q(station.GetEastWestText(2, metric, true)),
        QStringLiteral("L/R: ") + Q(station.GetLeftRightText(2, metric, true)),
        QStringLiteral("TVD: ") + Q(station.GetTrueVerticalDepthText(2, metric, true)),
        QStringLiteral("VS: ") + Q(station.GetVerticalSectionText(2, metric, true)),
        QStringLiteral("Az: ") + Q(station.GetAzimuthText(2, false)) + QStringLiteral(" Inc: ") +
            Q(station.GetInclinationText(2, display_.IsDipConvention(), display_.IsPositiveDown(), false)),
        QStringLiteral("ClosDir: ") + Q(station.GetClosureDirectionText(2)),
    };
}

void TSurveyInfoBoxPainter::Paint(int width, int height, QPainter& target, const TSurveyLogStation* station)
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (bitmap_.width() != width || bitmap_.height() != height) bitmap_ = QImage(width, height, QImage::Format_RGB32);
    written_.clear();
    const QColor white = ToQColor(White);
    if (!BoxFits(FirstTop + BelowLines, height)) {
        // Too low for its frame and a row of key colour: nothing is shown.
        bitmap_.fill(ToQColor(KeyColour));
        reportedWidth_ = 0;
        reportedHeight_ = 0;
        target.drawImage(0, 0, bitmap_);
        return;
    }
    bitmap_.fill(white);
    QPainter canvas(&bitmap_);
    canvas.setRenderHint(QPainter::Antialiasing, false);
    const int border = static_cast<int>(Border);
    canvas.fillRect(QRect(border, border, width - 2 * border, height - 2 * border), white);

    canvas.setPen(ToQColor(TextColour));
    canvas.setBrush(white);

    std::vector<QString> lines;
    if (station) {
        lines = StationLines(*station);
    } else {
        lines = {Title, QStringLiteral("Select a station"), QStringLiteral("for details. Drag"),
                 QStringLiteral("items to rearrange."),
                 QStringLiteral("X: ") + Q(FloatFixedText(cursorX, 3, 7)),
                 QStringLiteral("Y: ") + Q(FloatFixedText(cursorY, 3, 7))};
    }
    // As wide as the sample line, or as the widest line when that is wider
    // (a station's coordinates with their units are): no line is cut. In a
    // view too narrow for that the text gets smaller, down to 6 points,
    // rather than the box losing its right part.
    int points = FontSize;
    int boxWidth = 0;
    for (;; --points) {
        const QFontMetrics body(PointSizeFont(Face, points));
        const QFontMetrics titleMetrics(PointSizeFont(Face, points + TitleFontSize - FontSize));
        int widest = body.horizontalAdvance(WidthSample);
        for (std::size_t i = 0; i < lines.size(); ++i)
            widest = std::max(widest, (!station && i == 0 ? titleMetrics : body).horizontalAdvance(lines[i]));
        boxWidth = static_cast<int>(std::trunc(widest + 7.5)) + TextClearance;
        if (boxWidth <= width || points <= SmallestFontSize) break;
    }
    const int titlePoints = points + TitleFontSize - FontSize;
    const int lineHeight = QFontMetrics(PointSizeFont(Face, titlePoints)).height();
    int top = FirstTop;
    int lastBottom = FirstTop;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Only lines that leave room for the frame and the key below them.
        if (!BoxFits(top + lineHeight + BelowLines, height)) break;
        // The help's title at its own size, every other line small.
        const bool title = !station && i == 0;
        canvas.setFont(PointSizeFont(Face, title ? titlePoints : points));
        canvas.drawText(QRect(0, top, boxWidth, lineHeight), Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
                        lines[i]);
        written_.push_back(lines[i]);
        lastBottom = top + lineHeight;
        top += lineHeight + LineGap;
    }

    const int h = lastBottom + BelowLines;
    QPen pen(ToQColor(Black));
    pen.setWidth(2);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    canvas.setPen(pen);
    canvas.setBrush(Qt::NoBrush);
    const QPoint frame[] = {{3, 3}, {boxWidth - 2, 3}, {boxWidth - 3, h - 2}, {3, h - 2}, {3, 2}};
    canvas.drawPolyline(frame, 5);
    const QColor key = ToQColor(KeyColour);
    canvas.fillRect(QRect(0, h + 1, width, height - (h + 1)), key);
    canvas.fillRect(QRect(boxWidth + 1, 0, width - (boxWidth + 1), height), key);
    canvas.end();
    reportedWidth_ = boxWidth - 3;
    reportedHeight_ = h - 3;
    target.drawImage(0, 0, bitmap_);
}
