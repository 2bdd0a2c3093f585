/*
 * Connects a paint box and four actions to the painter and the display settings. Handlers and
 * actions change one of these and then call Repaint, which only schedules a paint; the drawing
 * itself happens in the Paint handler. A missing depth selection is filled in at the first paint
 * or step that finds a log with stations.
 */
#include "gui/Presenters/TopDownPresenter.h"

#include <QPainter>

#include "gui/QtPlatform/ActionBinding.h"

#include "core/Settings/DisplaySettings.h"
#include "core/SurveyLogs/SurveyLogs.h"

TTopDownPresenter::TTopDownPresenter(TPaintBox* paintBox, TSurveyLogs& logs, TDisplaySettings& display)
    : paintBox_(paintBox), logs_(logs), display_(display), painter_(logs, display)
{
    Bind();
}

TTopDownPresenter::~TTopDownPresenter()
{
    // The handlers capture this presenter, so they must go before it does. The box may have been
    // destroyed first, which leaves the pointer null.
    if (paintBox_) paintBox_->ClearHandlers(this);
}

void TTopDownPresenter::Bind()
{
    if (!paintBox_) return;
    TPaintBox::THandlers h;
    h.Paint = [this](QPainter& canvas) {
        // Done before painting so the painter finds a depth selected.
        if (!logs_.IsEmpty()) ApplyDefaultDepth();
        painter_.Paint(canvas, paintBox_->width(), paintBox_->height());
    };
    h.DoubleClick = [this](QPoint) {
        painter_.ResetView();
        Repaint();
    };
    h.MouseMove = [this](QPoint at, Qt::MouseButtons) {
        painter_.SetMousePosition(at.x(), at.y());
        Repaint();
    };
    paintBox_->SetHandlers(this, std::move(h));
}

void TTopDownPresenter::Repaint()
{
    if (paintBox_) paintBox_->update();
}

void TTopDownPresenter::ApplyDefaultDepth()
{
    if (!display_.HasStationDepth()) display_.SetStationDepth(logs_.GetFirstStationDepth());
}

void TTopDownPresenter::BindStationActions(QAction* next, QAction* previous)
{
    BindActionTo(next, "Next Station", &context_, [this] { NextStation(); });
    BindActionTo(previous, "Previous Station", &context_, [this] { PreviousStation(); });
}

void TTopDownPresenter::BindCenterActions(QAction* onStation, QAction* onAll)
{
    BindActionTo(onStation, "Center On Station", &context_, [this] { CenterOnStation(); });
    BindActionTo(onAll, "Center On All", &context_, [this] { CenterOnAll(); });
}

void TTopDownPresenter::Step(double (TSurveyLogs::*next)(double) const)
{
    if (logs_.IsEmpty()) return;
    // With nothing selected yet, the step is taken from the first station's depth.
    ApplyDefaultDepth();
    display_.SetStationDepth((logs_.*next)(display_.GetStationDepth()));
    painter_.ResetView();
    Repaint();
}

void TTopDownPresenter::NextStation() { Step(&TSurveyLogs::GetNextStationDepth); }

void TTopDownPresenter::PreviousStation() { Step(&TSurveyLogs::GetPreviousStationDepth); }

void TTopDownPresenter::CenterOnStation()
{
    display_.SetCenterOnStation(true);
    Repaint();
}

void TTopDownPresenter::CenterOnAll()
{
    display_.SetCenterOnStation(false);
    Repaint();
}
