/*
 * Joins a paint box, the wheel turns of a window and the zoom and view actions to one planning
 * painter. Input changes the painter's state; where the change should show at once, a repaint
 * request makes the box's Paint handler draw it. The view lives in the painter alone, so report
 * pictures start from the arrangement on screen. The box's handlers and the wheel filter refer
 * back to the presenter, so both are taken away when it is destroyed.
 */
#include "gui/Presenters/PlanningPresenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>

#include "gui/QtPlatform/ActionBinding.h"
#include "gui/QtPlatform/ReportModel.h"
#include <QWheelEvent>

// Sees the wheel events of every widget of one window. A turn that a child
// leaves unhandled is offered to its parents as well, so a turn counts only
// where it landed: at the widget under the pointer.
class TPlanningPresenter::TWheelFilter : public QObject {
public:
    TWheelFilter(TPlanningPresenter& owner, QWidget* window) : owner_(owner), window_(window)
    {
        // The filter sits on the application because Qt hands a wheel event to the child under the
        // pointer first; a filter on the window would see only the turns its children passed on.
        qApp->installEventFilter(this);
    }
    ~TWheelFilter() override
    {
        if (qApp) qApp->removeEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Wheel || !window_) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        // Events of other windows pass through here too. isAncestorOf is false across a window
        // boundary, so a child dialog does not count.
        if (!widget || (widget != window_ && !window_->isAncestorOf(widget))) return false;
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint global = wheel->globalPosition().toPoint();
        // childAt gives null where no child lies under the pointer, and then the window itself is
        // the landing place. A turn over a label in a panel matches for the label only, so its
        // later offer to the panel zooms nothing.
        QWidget* under = window_->childAt(window_->mapFromGlobal(global));
        if (widget != (under ? under : window_.data())) return false;
        owner_.Wheel(global, wheel->angleDelta().y());
        return false;  // the window's own wheel handling goes on
    }

private:
    TPlanningPresenter& owner_;
    QPointer<QWidget> window_;
};

TPlanningPresenter::TPlanningPresenter(TPaintBox* paintBox, TSurveyLogs& logs, TDisplaySettings& display)
    : paintBox_(paintBox), logs_(logs), display_(display), painter_(logs, display)
{
    Bind();
}

TPlanningPresenter::~TPlanningPresenter()
{
    // The box may have been destroyed first, which leaves the pointer null; if it lives on, its
    // handlers must go, since they capture this presenter.
    if (paintBox_) paintBox_->ClearHandlers(this);
}

void TPlanningPresenter::Bind()
{
    if (!paintBox_) return;
    TPaintBox::THandlers h;
    h.Paint = [this](QPainter& canvas) {
        painter_.Paint(paintBox_->width(), paintBox_->height(), canvas, true, true, true);
    };
    h.Click = [this](QPoint at) {
        painter_.SelectStationAt(at.x(), at.y());
        Invalidate();
    };
    h.MouseMove = [this](QPoint at, Qt::MouseButtons buttons) {
        painter_.TrackMouse(at.x(), at.y(), buttons.testFlag(Qt::LeftButton));
        Invalidate();
    };
    h.MouseDown = [this](QPoint at, Qt::MouseButtons buttons) {
        if (!buttons.testFlag(Qt::LeftButton)) return;
        painter_.StartDrag(at.x(), at.y());
        Invalidate();
    };
    h.MouseUp = [this](QPoint) { painter_.EndDrag(); };
    // Shows with the next paint or pointer move.
    h.DoubleClick = [this](QPoint) { painter_.ResetView(); };
    paintBox_->SetHandlers(this, std::move(h));
}

void TPlanningPresenter::Invalidate()
{
    if (paintBox_) paintBox_->update();
}

void TPlanningPresenter::Wheel(QPoint global, int delta)
{
    if (!paintBox_) return;
    const QPoint at = paintBox_->mapFromGlobal(global);
    // One event is one zoom step whatever its size: a delta of 120 zooms in once, -120 out once,
    // and 0, as a purely sideways turn gives, zooms nothing.
    if (paintBox_->isVisible() && paintBox_->rect().contains(at) && delta != 0) {
        if (delta > 0)
            painter_.ZoomInAt(at.x(), at.y());
        else
            painter_.ZoomOutAt(at.x(), at.y());
    }
    Invalidate();
}

void TPlanningPresenter::BindMouseWheel(QWidget* window)
{
    // The old filter goes first, so a second call moves the zooming to the new window and a null
    // window switches it off.
    wheelFilter_.reset();
    if (window) wheelFilter_ = std::make_unique<TWheelFilter>(*this, window);
}

void TPlanningPresenter::BindZoomActions(QAction* zoomIn, QAction* zoomOut, QAction* zoomInSmall,
                                         QAction* zoomOutSmall)
{
    BindActionTo(zoomIn, "Zoom &In", &context_, [this] { ZoomIn(); });
    BindActionTo(zoomOut, "Zoom &Out", &context_, [this] { ZoomOut(); });
    BindActionTo(zoomInSmall, "Zoom In Small &Graph", &context_, [this] { ZoomInSmallGraph(); });
    BindActionTo(zoomOutSmall, "Zoom Out &Small Graph", &context_, [this] { ZoomOutSmallGraph(); });
}

void TPlanningPresenter::BindViewActions(QAction* northEast, QAction* leftMd)
{
    BindActionTo(northEast, "View &North vs East", &context_, [this] { ViewNorthEast(); });
    BindActionTo(leftMd, "View &Left vs MD", &context_, [this] { ViewLeftMD(); });
}

void TPlanningPresenter::BindMoreActionsButton(QAbstractButton* button, QMenu* menu)
{
    BindMoreActionsMenu(button, menu, &context_);
}

void TPlanningPresenter::ZoomIn()
{
    painter_.ZoomIn();
    Invalidate();
}

void TPlanningPresenter::ZoomOut()
{
    painter_.ZoomOut();
    Invalidate();
}

void TPlanningPresenter::ZoomInSmallGraph()
{
    painter_.ZoomInSmallGraph();
    Invalidate();
}

void TPlanningPresenter::ZoomOutSmallGraph()
{
    painter_.ZoomOutSmallGraph();
    Invalidate();
}

void TPlanningPresenter::ViewNorthEast()
{
    painter_.insetHorizontalAxis = TSurveyLogPainter::AxisEastWest;
    painter_.insetVerticalAxis = TSurveyLogPainter::AxisNorthSouth;
    painter_.ResetView();
    Invalidate();
}

void TPlanningPresenter::ViewLeftMD()
{
    painter_.insetHorizontalAxis = TSurveyLogPainter::AxisLeftRight;
    painter_.insetVerticalAxis = TSurveyLogPainter::AxisMeasuredDepth;
    painter_.ResetView();
    Invalidate();
}

void TPlanningPresenter::BindReport(TReportDocument& report)
{
    // Pictures present in these three bands now get the function, replacing any they had; pictures
    // added later do not, so the bands must be filled first.
    for (TReportBand* band : {&report.pageHeader, &report.reportTitle, &report.pageFooter})
        for (TReportPicture& picture : band->pictures) picture.paint = [this](QImage& image) { PaintReport(image); };
}

void TPlanningPresenter::PaintReport(QImage& picture)
{
    if (picture.isNull()) return;
    // A second painter on the same logs and settings takes over the view at the picture's size, so
    // the on-screen painter need not paint at that size.
    TPlanningPainter report(logs_, display_);
    report.CopyViewFrom(painter_, picture.width(), picture.height());
    QPainter canvas(&picture);
    report.Paint(picture.width(), picture.height(), canvas, true, true, false);
}
