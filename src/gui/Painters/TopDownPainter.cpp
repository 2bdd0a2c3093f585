/*
 * Splits the view between the rose and the info panel and feeds both from one station list fetched
 * per paint. The rose is painted first because the panel's choice of station and settings relies
 * on the scale and snapshot that paint leaves behind.
 */
#include "gui/Painters/TopDownPainter.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "core/Settings/DisplaySettings.h"
#include "core/SurveyLogs/SurveyLogs.h"

TTopDownPainter::TTopDownPainter(TSurveyLogs& logs, TDisplaySettings& display)
    : compass_(logs, display), panel_(display), logs_(logs), display_(display)
{
}

void TTopDownPainter::SetMousePosition(int x, int y)
{
    // Kept here to pick the panel's station, and passed on for the grown marker and the cursor
    // text.
    pointer_ = QPoint(x, y);
    compass_.SetPointer(x, y);
}

TTopDownPainter::TSplit TTopDownPainter::Split(int width, int height)
{
    // At 1000 x 600 the rose gets 800 pixels of width and the panel the remaining 200; subtracting
    // leaves no gap after truncation.
    const int compassWidth = static_cast<int>(std::trunc(width * 4.0 / 5));
    const int compassHeight = static_cast<int>(std::trunc(height * 4.0 / 5));
    if (height < width) return {QRect(0, 0, compassWidth, height), QRect(compassWidth, 0, width - compassWidth, height)};
    return {QRect(0, 0, width, compassHeight), QRect(0, compassHeight, width, height - compassHeight)};
}

void TTopDownPainter::Paint(QPainter& target, int width, int height)
{
    if (width <= 0 || height <= 0) return;
    const TSplit split = Split(width, height);
    std::vector<TSurveyLogStation> stations;
    logs_.GetStationsNearDepth(display_.GetStationDepth(), display_.GetMaxDepthDistance(), stations);

    compass_.Paint(target, split.compass.width(), split.compass.height(), stations);

    if (split.panel.width() <= 0 || split.panel.height() <= 0) return;
    if (scratch_.size() != split.panel.size()) scratch_ = QImage(split.panel.size(), QImage::Format_RGB32);
    {
        // The inner block ends this painter before scratch_ is drawn to the target.
        QPainter scratch(&scratch_);
        if (stations.empty()) {
            panel_.PaintEmpty(split.panel.width(), split.panel.height(), scratch);
        } else {
            // The rose starts at (0, 0) of the view, so the pointer needs no shift.
            const auto hovered = compass_.StationAtPoint(stations, pointer_);
            const TSurveyLogStation shown = hovered ? *hovered : compass_.FindActiveStation(stations);
            // The log's settings come from the snapshot the rose was drawn
            // from; a log gone since is drawn as one no log bears.
            const auto settings = compass_.LogSettings(shown.GetSurveyName());
            panel_.Paint(split.panel.width(), split.panel.height(), scratch, shown,
                         settings ? &*settings : nullptr);
        }
    }
    target.drawImage(split.panel.topLeft(), scratch_);
}
