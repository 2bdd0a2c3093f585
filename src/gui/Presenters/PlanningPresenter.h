#pragma once
// The interactive planning view on a paint box: the box's paint and pointer
// events, the window's mouse wheel, the zoom and view actions and the
// picture for the planning report all go to one planning painter, which
// keeps every view state. User-interface thread only.
#include <cstdint>
#include <memory>

#include <QAction>
#include <QObject>
#include <QPointer>

#include "gui/Painters/PlanningPainter.h"
#include "gui/QtPlatform/PaintBox.h"

class QAbstractButton;
class QImage;
class QMenu;
class QWidget;
struct TReportDocument;
class TDisplaySettings;
class TSurveyLogs;

class TPlanningPresenter {
public:
    TPlanningPresenter(TPaintBox* paintBox, TSurveyLogs& logs, TDisplaySettings& display);
    TPlanningPresenter(const TPlanningPresenter&) = delete;
    TPlanningPresenter& operator=(const TPlanningPresenter&) = delete;
    ~TPlanningPresenter();

    // Wheel turns anywhere in the window zoom the graph under the pointer
    // when the pointer is over the view; the window still gets the turn.
    void BindMouseWheel(QWidget* window);
    // Null actions are skipped.
    void BindZoomActions(QAction* zoomIn, QAction* zoomOut, QAction* zoomInSmall, QAction* zoomOutSmall);
    void BindViewActions(QAction* northEast, QAction* leftMd);
    // The button opens `menu` at its top-left corner.
    void BindMoreActionsButton(QAbstractButton* button, QMenu* menu);

    // The view as the operator arranged it, scaled to the picture, without
    // the info box.
    void PaintReport(QImage& picture);
    // Every picture of the report is painted by PaintReport when the report
    // is laid out. The presenter must outlive the report's layouts.
    void BindReport(TReportDocument& report);

    void ZoomIn();
    void ZoomOut();
    void ZoomInSmallGraph();
    void ZoomOutSmallGraph();
    void ViewNorthEast();
    void ViewLeftMD();

    const TPlanningPainter& Painter() const { return painter_; }

private:
    class TWheelFilter;
    void Bind();
    void Invalidate();
    void Wheel(QPoint global, int delta);

    QPointer<TPaintBox> paintBox_;
    TSurveyLogs& logs_;
    TDisplaySettings& display_;
    TPlanningPainter painter_;
    std::unique_ptr<TWheelFilter> wheelFilter_;
    QObject context_;
};
