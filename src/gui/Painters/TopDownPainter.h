#pragma once
// The top-down view at the selected depth: the rose with each survey log's
// station nearest that depth, and a panel with the details of the station
// under the pointer or else of the active log's.
#include <vector>

#include <QImage>
#include <QPoint>
#include <QRect>

#include "gui/Painters/TopDownCompassPainter.h"
#include "gui/Painters/TopDownStationInfoPainter.h"

class QPainter;
class TDisplaySettings;
class TSurveyLogs;

class TTopDownPainter {
public:
    // Where the rose and the panel go in a view.
    struct TSplit {
        QRect compass;
        QRect panel;
    };

    TTopDownPainter(TSurveyLogs& logs, TDisplaySettings& display);
    TTopDownPainter(const TTopDownPainter&) = delete;
    TTopDownPainter& operator=(const TTopDownPainter&) = delete;

    void Paint(QPainter& target, int width, int height);
    void ResetView() { compass_.ResetView(); }
    // Takes effect at the next paint.
    void SetMousePosition(int x, int y);

    // The panel goes right of the rose when the view is wider than high,
    // below it otherwise (a square counts as upright).
    static TSplit Split(int width, int height);

    const TTopDownCompassPainter& Compass() const { return compass_; }
    const TTopDownStationInfoPainter& Panel() const { return panel_; }

private:
    TTopDownCompassPainter compass_;
    TTopDownStationInfoPainter panel_;
    TSurveyLogs& logs_;
    TDisplaySettings& display_;
    QPoint pointer_;
    QImage scratch_;
};
