#pragma once
// The planning view: the main graph (vertical section against true vertical
// depth) fills the picture; an inset graph, the legend and the station info
// box float over it and can be dragged inside the plot frame. A click picks
// the station for the info box; the wheel zooms the graph under the pointer.
//
// The selected and hovered stations are kept as identities and looked up in
// the graphs' current snapshot at every paint and hit test: a station or log
// that is gone, or a document loaded afresh, leaves nothing selected.
#include <cstdint>
#include <optional>

#include <QImage>
#include <QRect>

#include "core/SurveyLogs/StationIdentity.h"
#include "gui/Painters/SurveyGraphPainter.h"
#include "gui/Painters/SurveyInfoBoxPainter.h"
#include "gui/Painters/SurveyLegendPainter.h"

class QPainter;
class TDisplaySettings;
class TSurveyLogs;

class TPlanningPainter {
public:
    // Regions of the view, as the hit test and StartDrag name them.
    enum ERegion : int {
        RegionInsetMargin = 0,
        RegionInsetPlot = 1,
        RegionInfoBox = 2,
        RegionLegend = 3,
        RegionMainGraph = 4,
    };
    static constexpr double SizeFactor = 0.4;

    TPlanningPainter(TSurveyLogs& logs, TDisplaySettings& display);
    TPlanningPainter(const TPlanningPainter&) = delete;
    TPlanningPainter& operator=(const TPlanningPainter&) = delete;

    void Paint(int width, int height, QPainter& target, bool withInset, bool withLegend, bool withInfoBox);
    void SelectStationAt(int x, int y);
    void TrackMouse(int x, int y, bool dragging);
    int StartDrag(int x, int y);
    void EndDrag();
    void ZoomInAt(int x, int y);
    void ZoomOutAt(int x, int y);
    void ZoomIn() { mainGraph_.ZoomIn(); }
    void ZoomOut() { mainGraph_.ZoomOut(); }
    void ZoomInSmallGraph() { insetGraph_.ZoomIn(); }
    void ZoomOutSmallGraph() { insetGraph_.ZoomOut(); }
    void ResetView();
    // Another view's layout for a picture of this size (the report).
    void CopyViewFrom(const TPlanningPainter& other, int width, int height);
    int HitTest(int x, int y) const;

    // The inset's axes; the view actions set them, then call ResetView.
    std::uint16_t insetHorizontalAxis = TSurveyLogPainter::AxisEastWest;
    std::uint16_t insetVerticalAxis = TSurveyLogPainter::AxisNorthSouth;

    // Layout of the last paint (positions are kept between paints).
    QRect InsetRect() const { return {insetX_, insetY_, insetWidth_, insetHeight_}; }
    QRect LegendRect() const { return {legendX_, legendY_, legendWidth_, legendHeight_}; }
    QRect InfoBoxRect() const { return {infoX_, infoY_, infoWidth_, infoHeight_}; }
    const std::optional<TStationIdentity>& SelectedStation() const { return selected_; }
    const std::optional<TStationIdentity>& PointerStation() const { return pointer_; }
    const TSurveyGraphPainter& MainGraph() const { return mainGraph_; }
    const TSurveyGraphPainter& InsetGraph() const { return insetGraph_; }
    const TSurveyInfoBoxPainter& InfoBox() const { return infoBox_; }

private:
    // The legend's square side for a picture of this size.
    static int LegendSide(int width, int height);
    // A wheel step of the graph under the point, if any.
    void ZoomAt(int x, int y, void (TSurveyLogPainter::*zoom)(int, int));
    void Drag(int dx, int dy);
    void Move(int& x, int& y, int width, int height, int dx, int dy) const;
    QImage& Scratch(int width, int height);
    // Drops identities whose station is gone, and both after a new document.
    void ForgetMissingStations();

    QImage bitmap_;
    QImage scratch_;
    TSurveyLogs& logs_;
    TSurveyGraphPainter mainGraph_;
    TSurveyGraphPainter insetGraph_;
    TSurveyLegendPainter legend_;
    TSurveyInfoBoxPainter infoBox_;
    int insetX_ = 0, insetY_ = 2000;
    int insetWidth_ = 0, insetHeight_ = 0;
    int infoX_ = 10, infoY_ = 3;
    int infoWidth_ = 0, infoHeight_ = 0;
    int legendX_ = 2000, legendY_ = 2000;
    int legendWidth_ = 0, legendHeight_ = 0;
    bool panningInset_ = false;
    bool movingInset_ = false;
    bool movingInfoBox_ = false;
    bool movingLegend_ = false;
    std::uint16_t mainHorizontalAxis_ = TSurveyLogPainter::AxisVerticalSection;
    std::uint16_t mainVerticalAxis_ = TSurveyLogPainter::AxisTrueVerticalDepth;
    int lastWidth_ = 0, lastHeight_ = 0;
    std::optional<TStationIdentity> selected_;
    std::optional<TStationIdentity> pointer_;
    // Stamps of the snapshots the identities came from: a clear of the logs
    // after one of them is a new document.
    std::uint64_t selectedStamp_ = 0;
    std::uint64_t pointerStamp_ = 0;
    int lastPointerX_ = 0, lastPointerY_ = 0;
};
