/*
 * Draws a legend of survey logs into an offscreen bitmap, which is then copied to the target at
 * its origin. Paint measures the names, sorts them by width and hands the widths to LayoutRows,
 * which packs them into rows of cells; PaintEntry then draws a marker, the name and the separator
 * lines in each placed cell. The area below the frame is filled with the key colour, and the
 * reported width and height are zero when nothing could be shown. WidthForWidestEntry uses the
 * same paddings as the layout, so the two must change together.
 */
#include "gui/Painters/SurveyLegendPainter.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include <QFontMetrics>
#include <QPainter>
#include <QPen>

#include "core/Settings/DisplaySettings.h"
#include "core/SurveyLogs/SurveyLogSettings.h"
#include "core/SurveyLogs/SurveyLogs.h"
#include "gui/Painters/SurveyLogPainter.h"
#include "gui/QtPlatform/Colours.h"
#include "gui/QtPlatform/Fonts.h"

namespace {

using Bgr::White;
using Bgr::Black;
constexpr std::uint32_t EntryLine = 0xD9D9D9;
// Also the top of the first row, and the content height that stands for a box without text.
constexpr int FirstRowLeft = 7;  // trunc(1.5 x border)
constexpr int LaterRowLeft = 5;
constexpr int TextPad = 10;
// Below the box: the frame's bottom line, a white strip of 5 and at least
// one row of key colour, which the bottom-left pixel must be.
constexpr int BelowBox = 5;
const QString Sample = QStringLiteral("Create a Survey...");

// Flat caps end a line at its given coordinates; Qt's default square cap would extend it by half
// the pen width. The miter join keeps the frame's corners sharp.
void SetLegendPen(QPainter& canvas, std::uint32_t colour, int width)
{
    QPen pen(ToQColor(colour));
    pen.setWidth(width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    canvas.setPen(pen);
}

// True when a box ending at `contentHeight` leaves key colour at the bottom.
bool LegendBoxFits(int contentHeight, int height) { return contentHeight + BelowBox < height; }

}  // namespace

TSurveyLegendPainter::TSurveyLegendPainter(TSurveyLogs& logs, TDisplaySettings& /*display*/)
    : logs_(logs)
{
}

// Expects the widths in ascending order, since both the early stop and the filling of rows rely on
// the narrowest name coming first. Each cell carries an index into nameWidths, not into the
// caller's own list. With width 200, row height 16, marker column 24 and names of 40, 50 and 90,
// the first two share the row at y 7, ending at x 155; the third would need 279 pixels, so it
// moves to y 25, and the content height becomes 43.
TSurveyLegendPainter::TLayout TSurveyLegendPainter::LayoutRows(const std::vector<int>& nameWidths, int width,
                                                               int height, int rowHeight, int markerColumn)
{
    TLayout layout;
    std::vector<std::size_t> remaining(nameWidths.size());
    std::iota(remaining.begin(), remaining.end(), std::size_t{0});
    int x = FirstRowLeft;
    int y = FirstRowLeft;
    // Reads x by reference, so the same test serves the row's start and every later position in
    // it.
    const auto fits = [&](std::size_t i) { return nameWidths[i] + x + markerColumn + TextPad <= width; };
    while (!remaining.empty()) {
        // The narrowest left does not fit even at the row's start: it and
        // every wider name stay out.
        if (!fits(remaining.front())) break;
        // The row's end is tested before any cell is placed, so a row that would leave no key
        // colour below it is not begun. A row of 16 at y 7 ends at 25 and needs a height of at
        // least 31.
        const int nextY = static_cast<int>(std::trunc(y + rowHeight + 2.5));
        if (!LegendBoxFits(nextY, height)) break;
        std::vector<std::size_t> waiting;
        for (const std::size_t i : remaining) {
            if (!fits(i)) {
                waiting.push_back(i);
                continue;
            }
            const int cellWidth = static_cast<int>(std::trunc(markerColumn + nameWidths[i] + 5.0));
            layout.cells.emplace_back(i, QRect(x, y, cellWidth, rowHeight));
            x += cellWidth;
        }
        // The waiting names keep their ascending order, so the front is again the narrowest. Each
        // pass places at least that one, which makes the loop end.
        remaining = std::move(waiting);
        y = nextY;
        x = LaterRowLeft;
    }
    layout.contentHeight = y;
    return layout;
}

// The sum matches the fit test of LayoutRows at the first row's left edge, so at this width even
// the widest name fits exactly. The sample text counts without a marker column because it is drawn
// without a marker.
int TSurveyLegendPainter::WidthForWidestEntry() const
{
    // Measured on an image, as the entries are drawn.
    const QImage device(1, 1, QImage::Format_RGB32);
    const QFontMetrics metrics(PointSizeFont(QStringLiteral("Tahoma"), FontSize), &device);
    const int markerColumn = static_cast<int>(std::trunc(1.5 * metrics.height()));
    std::vector<std::string> names;
    logs_.GetSurveyLogNames(names);
    int widest = metrics.horizontalAdvance(Sample);
    for (const std::string& name : names)
        widest = std::max(widest, markerColumn + metrics.horizontalAdvance(QString::fromStdString(name)));
    return FirstRowLeft + widest + TextPad;
}

void TSurveyLegendPainter::Paint(int width, int height, QPainter& target)
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (bitmap_.width() != width || bitmap_.height() != height) bitmap_ = QImage(width, height, QImage::Format_RGB32);
    QPainter canvas(&bitmap_);
    canvas.setRenderHint(QPainter::Antialiasing, false);
    const QColor white = ToQColor(White);
    // All in the key colour: the picture shows through everywhere.
    const auto showNothing = [&] {
        bitmap_.fill(ToQColor(KeyColour));
        // The painter on the bitmap is closed before the bitmap itself is drawn to the target.
        canvas.end();
        reportedWidth_ = 0;
        reportedHeight_ = 0;
        target.drawImage(0, 0, bitmap_);
    };
    // Too small for its frame and a row of key colour: nothing is shown.
    if (!LegendBoxFits(FirstRowLeft, height)) return showNothing();
    bitmap_.fill(white);
    const int border = static_cast<int>(Border);
    canvas.fillRect(QRect(border, border, width - 2 * border, height - 2 * border), white);

    canvas.setFont(PointSizeFont(QStringLiteral("Tahoma"), FontSize));
    const QFontMetrics metrics = canvas.fontMetrics();
    const int cx = metrics.horizontalAdvance(Sample);
    const int cy = metrics.height();
    const int markerColumn = static_cast<int>(std::trunc(1.5 * cy));

    std::vector<std::string> names;
    logs_.GetSurveyLogNames(names);
    int contentHeight = 0;
    if (names.empty()) {
        contentHeight = static_cast<int>(std::trunc(cy + 10.0));
        if (LegendBoxFits(contentHeight, height)) {
            canvas.setPen(ToQColor(Black));
            canvas.drawText(QRect(FirstRowLeft, FirstRowLeft, static_cast<int>(std::trunc(cx + 7.5)) - FirstRowLeft,
                                  static_cast<int>(std::trunc(cy + 7.5)) - FirstRowLeft),
                            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, Sample);
        } else {
            // Without room for the sample text the frame shrinks to the minimum height already
            // checked above.
            contentHeight = FirstRowLeft;
        }
    } else {
        std::vector<TSurveyDisplay> entries;
        for (const std::string& name : names) {
            // A log deleted since the names were listed reads as colour 0 and
            // active; the next paint leaves it out.
            const std::uint16_t type = logs_.IsCollisionDetectSurvey(name) ? TSurveyLogSettings::CollisionDetectSurvey
                                       : logs_.IsProposedPlan(name)      ? TSurveyLogSettings::ProposedPlan
                                                                         : TSurveyLogSettings::ActiveSurvey;
            entries.push_back({name, logs_.GetSurveyColour(name), type});
        }
        std::vector<int> widths;
        for (const TSurveyDisplay& entry : entries)
            widths.push_back(metrics.horizontalAdvance(QString::fromStdString(entry.name)));
        // Maps a sorted position back to its entry. The stable sort keeps logs of equal name width
        // in their listed order, so they don't swap places between paints.
        std::vector<std::size_t> order(entries.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return widths[a] < widths[b]; });
        std::vector<int> sortedWidths;
        for (const std::size_t i : order) sortedWidths.push_back(widths[i]);
        const TLayout layout = LayoutRows(sortedWidths, width, height, cy, markerColumn);
        // Not even one entry has room: no empty frame is left as a bar over the graph.
        if (layout.cells.empty()) return showNothing();
        // The cell's index is a position in the sorted widths, so it has to go through order to
        // reach the right entry.
        for (const auto& [index, cell] : layout.cells) PaintEntry(canvas, entries[order[index]], cell, markerColumn);
        contentHeight = layout.contentHeight;
    }

    const int h = contentHeight;
    canvas.setBrush(Qt::NoBrush);
    SetLegendPen(canvas, Black, 2);
    const QPoint frame[] = {{border, border}, {width - border, border}, {width - border, h}, {border, h}, {border, 4}};
    canvas.drawPolyline(frame, 5);
    // With h at 43, rows 44 to 47 are white and the key colour starts at 48. The earlier fit
    // checks guarantee that at least one such row exists.
    const int strip = static_cast<int>(std::trunc(h + 5.0));
    canvas.fillRect(QRect(0, h + 1, width, strip - (h + 1)), white);
    canvas.fillRect(QRect(0, strip, width, height - strip), ToQColor(KeyColour));
    canvas.end();
    reportedWidth_ = width;
    reportedHeight_ = h;
    target.drawImage(0, 0, bitmap_);
}

void TSurveyLegendPainter::PaintEntry(QPainter& canvas, const TSurveyDisplay& entry, const QRect& cell,
                                      int markerColumn) const
{
    // Edges are x plus width and y plus height, because QRect's own right() and bottom() return
    // one less.
    const int left = cell.x();
    const int top = cell.y();
    const int right = cell.x() + cell.width();
    const int bottom = cell.y() + cell.height();
    const QColor colour = ToQColor(entry.colour);
    SetLegendPen(canvas, entry.colour, 2);
    canvas.setBrush(colour);
    const int r = bottom - top;
    // Half the marker's size, in proportion to the row: a row of 16 gives 6, so the marker spans
    // 12 pixels around its centre.
    const int c = (9 * r) / 24;
    const int mx = left + markerColumn / 2;
    const int my = top + r / 2;
    // The shapes of the station markers in the graphs.
    DrawMarkerShape(canvas, entry.type, mx - c, my - c, mx + c, my + c);
    canvas.setBrush(ToQColor(White));
    canvas.setPen(ToQColor(Black));
    canvas.drawText(QRect(left + markerColumn, top, right - left - markerColumn, bottom - top),
                    Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, QString::fromStdString(entry.name));
    // The right-hand line falls on the x where the next cell of the row starts, so it separates
    // neighbours.
    SetLegendPen(canvas, EntryLine, 2);
    canvas.drawLine(left, bottom, right, bottom);
    canvas.drawLine(right, bottom, right, top);
}
