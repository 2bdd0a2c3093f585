#pragma once
// The top-down view on a paint box: the box's paint, double click and
// pointer moves go to the top-down painter, and four actions step through
// the active log's stations and choose what the rose centres on. The
// selected depth and the centring live in the display settings, so every
// top-down view shows the same. User-interface thread only.
#include <QAction>
#include <QObject>
#include <QPointer>

#include "gui/Painters/TopDownPainter.h"
#include "gui/QtPlatform/PaintBox.h"

class TDisplaySettings;
class TSurveyLogs;

class TTopDownPresenter {
public:
    TTopDownPresenter(TPaintBox* paintBox, TSurveyLogs& logs, TDisplaySettings& display);
    TTopDownPresenter(const TTopDownPresenter&) = delete;
    TTopDownPresenter& operator=(const TTopDownPresenter&) = delete;
    ~TTopDownPresenter();

    // Null actions are skipped.
    void BindStationActions(QAction* next, QAction* previous);
    void BindCenterActions(QAction* onStation, QAction* onAll);

    void NextStation();
    void PreviousStation();
    void CenterOnStation();
    void CenterOnAll();
    void Repaint();

    const TTopDownPainter& Painter() const { return painter_; }

private:
    void Bind();
    // The active log's first station when no depth is selected yet.
    void ApplyDefaultDepth();
    void Step(double (TSurveyLogs::*next)(double) const);

    QPointer<TPaintBox> paintBox_;
    TSurveyLogs& logs_;
    TDisplaySettings& display_;
    TTopDownPainter painter_;
    QObject context_;
};
