/*
 * Paints the info panel into its own bitmap and copies it to the target's origin. Both paint
 * methods call Begin, which sizes the bitmap and clears the record of written text, and then
 * Frame, which draws the border and title and sets content_. Paint then tries font sizes from
 * large to small until LayoutLines yields cells that LinesFit accepts.
 */
#include "gui/Painters/TopDownStationInfoPainter.h"

#include <algorithm>
#include <cmath>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPen>

#include "core/Settings/DisplaySettings.h"
#include "core/Stations/SurveyLogStation.h"
#include "core/SurveyLogs/SurveyLogSettings.h"
#include "gui/Painters/SurveyLogPainter.h"
#include "gui/QtPlatform/Colours.h"
#include "gui/QtPlatform/Fonts.h"
#include "gui/QtPlatform/StdText.h"

namespace {

using Bgr::White;
using Bgr::Black;
constexpr int StationInfoLineGap = 3;
constexpr int TitleTop = 5;
const QString StationInfoFace = QStringLiteral("Tahoma");


}  // namespace

// A null header is how LayoutLines reports that not even one line fits. The width test matters for
// a single column, whose cells take the content's width even when that is less than the text
// needs.
bool TTopDownStationInfoPainter::LinesFit(const TLayout& layout, const QRect& content, int lineWidth)
{
    if (layout.header.isNull()) return false;
    for (const QRect& cell : layout.lines)
        if (cell.width() < lineWidth || cell.x() + cell.width() > content.x() + content.width() ||
            cell.y() + cell.height() > content.y() + content.height())
            return false;
    return true;
}

const QString TTopDownStationInfoPainter::EmptyText =
    QStringLiteral("Add station information to a survey log to view top-down data.");

TTopDownStationInfoPainter::TTopDownStationInfoPainter(TDisplaySettings& display) : display_(display) {}

TTopDownStationInfoPainter::TLayout TTopDownStationInfoPainter::LayoutLines(const QRect& content, int lineCount,
                                                                            int lineWidth, int lineHeight)
{
    TLayout layout;
    const int left0 = content.x();
    const int top0 = content.y();
    const int right0 = content.x() + content.width();
    const int bottom0 = content.y() + content.height();
    // The layout goes back with a null header, which makes Paint draw no lines. This also covers a
    // content height that is zero or negative.
    if (bottom0 - top0 < lineHeight) return layout;
    const bool oneColumn = bottom0 - top0 > (lineCount + 1) * (lineHeight + StationInfoLineGap);
    const int columnWidth = oneColumn ? right0 - left0 : lineWidth;
    const int step = lineHeight + StationInfoLineGap;
    int left = left0;
    int top = top0;
    layout.header = QRect(left, top, columnWidth, lineHeight);
    top += step;
    for (int i = 0; i < lineCount; ++i) {
        // A cell that would overflow the content starts the next column.
        if (top + lineHeight > bottom0) {
            left += columnWidth + StationInfoLineGap;
            top = top0;
        }
        layout.lines.emplace_back(left, top, columnWidth, lineHeight);
        top += step;
    }
    return layout;
}

void TTopDownStationInfoPainter::Frame(int width, int height, QPainter& canvas)
{
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.fillRect(bitmap_.rect(), ToQColor(White));
    // A one-pixel frame inside (3, 3) to (W - 3, H - 3).
    canvas.setPen(ToQColor(FrameColour));
    canvas.setBrush(Qt::NoBrush);
    canvas.drawRect(Figure(3, 3, width - 3, height - 3));
    canvas.setBrush(ToQColor(White));
    // This pen stays on the canvas for the text drawn after Frame; PaintEmpty also keeps the title
    // font.
    canvas.setPen(QGuiApplication::palette().color(QPalette::WindowText));
    canvas.setFont(PointSizeFont(StationInfoFace, TitleFontSize));
    const int titleHeight = canvas.fontMetrics().height();
    canvas.drawText(QRect(0, TitleTop, width, titleHeight), Qt::AlignCenter | Qt::TextSingleLine,
                    QStringLiteral("Station Info"));
    // The inset is 6. For a 200 x 150 panel and a title 15 high, top is 26 and the content is 188
    // x 118, ending at 144. On a tiny panel the width or height can come out negative, so users of
    // content_ have to allow for that.
    const int inset = static_cast<int>(std::trunc(Border + 3));
    const int top = TitleTop + titleHeight + 3 + 3;
    // (6, title bottom + 6) to (W - 6, H - 6).
    content_ = QRect(inset, top, width - 2 * inset, height - inset - top);
}

QImage& TTopDownStationInfoPainter::Begin(int width, int height)
{
    written_.clear();
    writtenCells_.clear();
    // At least one pixel each way, because a QImage with a zero side is null and cannot be painted
    // on. Frame uses these clamped sizes, so Begin has to run first.
    lastWidth_ = std::max(width, 1);
    lastHeight_ = std::max(height, 1);
    if (bitmap_.width() != lastWidth_ || bitmap_.height() != lastHeight_)
        bitmap_ = QImage(lastWidth_, lastHeight_, QImage::Format_RGB32);
    return bitmap_;
}

void TTopDownStationInfoPainter::PaintEmpty(int width, int height, QPainter& target)
{
    QPainter canvas(&Begin(width, height));
    Frame(lastWidth_, lastHeight_, canvas);
    // With no room for the hint, written_ stays empty, matching what is on the panel.
    if (content_.width() > 0 && content_.height() > 0) {
        canvas.drawText(content_, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, EmptyText);
        written_.push_back(EmptyText);
    }
    canvas.end();
    target.drawImage(0, 0, bitmap_);
}

void TTopDownStationInfoPainter::Paint(int width, int height, QPainter& target, const TSurveyLogStation& station,
                                       const TSurveyLogSettings* settings)
{
    QPainter canvas(&Begin(width, height));
    Frame(lastWidth_, lastHeight_, canvas);

    const bool metric = display_.IsMetric();
    const std::vector<QString> lines = {
        Q(station.GetSurveyName()),
        QStringLiteral("Depth: ") + Q(display_.StationDepthText(2)),
        QStringLiteral("N(+)/S(-): ") + Q(station.GetNorthSouthText(2, metric, true)),
        QStringLiteral("E(+)/W(-): ") + Q(station.GetEastWestText(2, metric, true)),
        QStringLiteral("TVD: ") + Q(station.GetTrueVerticalDepthText(2, metric, true)),
    };
    const QString header = QStringLiteral("Station ") + QString::number(station.GetStationNumber());
    // The widest line sets the cells, so that every line shows whole; where
    // the cells do not fit the panel, a smaller font is taken.
    TLayout layout;
    // Tries 7, 6 and then 5 points. If none fits, the layout and font of the last try remain and
    // are still drawn, provided the header is not null.
    for (int points = FontSize; points >= MinFontSize; --points) {
        canvas.setFont(PointSizeFont(StationInfoFace, points));
        const QFontMetrics metrics = canvas.fontMetrics();
        // The header: its marker, as high as a line, a gap of 3 and its text.
        int lineWidth = metrics.height() - 2 + 3 + metrics.horizontalAdvance(header);
        for (const QString& line : lines) lineWidth = std::max(lineWidth, metrics.horizontalAdvance(line));
        layout = LayoutLines(content_, static_cast<int>(lines.size()), lineWidth, metrics.height());
        if (LinesFit(layout, content_, lineWidth)) break;
    }
    if (!layout.header.isNull()) {
        const std::uint32_t colour = settings ? settings->GetSurveyColour() : Black;
        // A log gone since the list was made is drawn as one no log bears.
        const std::uint16_t logType =
            settings ? settings->GetSurveyLogType() : TSurveyLogSettings::CollisionDetectSurvey;
        // The canvas still has the font of the try that produced the layout, so the recorded font
        // matches the cells.
        writtenFont_ = canvas.font();
        PaintHeader(canvas, layout.header, header, colour, logType);
        written_.push_back(header);
        // A layout with a header has one cell per line, so the index is valid for both lists.
        for (std::size_t i = 0; i < layout.lines.size(); ++i) {
            canvas.drawText(layout.lines[i], Qt::AlignCenter | Qt::TextSingleLine, lines[i]);
            written_.push_back(lines[i]);
            writtenCells_.push_back(layout.lines[i]);
        }
    }
    canvas.end();
    target.drawImage(0, 0, bitmap_);
}

void TTopDownStationInfoPainter::PaintHeader(QPainter& canvas, const QRect& cell, const QString& text,
                                             std::uint32_t colour, std::uint16_t logType)
{
    // Two less than the cell's shorter side, leaving a pixel above and below the marker: a cell 12
    // high gives a side of 10.
    const int side = std::min(cell.width(), cell.height()) - 2;
    const int textWidth = canvas.fontMetrics().horizontalAdvance(text);
    // Marker, a gap of 3 and the text, centred together on the cell.
    const int left = 3 + cell.width() / 2 - static_cast<int>(std::trunc(side + textWidth + 3.0)) / 2;
    const int top = cell.y() + 1;
    const int right = left + side;
    const int bottom = top + side;
    const QPen textPen = canvas.pen();
    // Drawn before the pen changes, so the text keeps the text colour. This drawText overload
    // takes the baseline, hence the ascent added to the cell's top.
    canvas.drawText(QPoint(right + 3, cell.y() + canvas.fontMetrics().ascent()), text);
    QPen pen(ToQColor(colour));
    pen.setWidth(1);
    canvas.setPen(pen);
    canvas.setBrush(ToQColor(White));
    DrawMarkerShape(canvas, logType, left, top, right, bottom);
    // Paint draws the station's lines next with the same canvas; without this they would take the
    // log's colour.
    canvas.setPen(textPen);
}
