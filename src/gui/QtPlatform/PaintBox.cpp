#include "gui/QtPlatform/PaintBox.h"

#include <QMouseEvent>
#include <QPainter>

TPaintBox::TPaintBox(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);  // moves without a button held reach the owner too
}

void TPaintBox::SetHandlers(const void* owner, THandlers handlers)
{
    owner_ = owner;
    handlers_ = std::move(handlers);
}

void TPaintBox::ClearHandlers(const void* owner)
{
    if (owner != owner_) return;
    owner_ = nullptr;
    handlers_ = THandlers();
}

void TPaintBox::paintEvent(QPaintEvent*)
{
    QPainter canvas(this);
    if (handlers_.Paint)
        handlers_.Paint(canvas);
    else
        canvas.fillRect(rect(), palette().color(QPalette::Window));
}

void TPaintBox::mousePressEvent(QMouseEvent* event)
{
    // Only the left button clicks, as everywhere else.
    pressed_ = event->button() == Qt::LeftButton;
    if (handlers_.MouseDown) handlers_.MouseDown(event->position().toPoint(), event->buttons());
}

void TPaintBox::mouseMoveEvent(QMouseEvent* event)
{
    if (handlers_.MouseMove) handlers_.MouseMove(event->position().toPoint(), event->buttons());
}

void TPaintBox::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(at);
    pressed_ = false;
    // A click is reported before the release, as the pointer is let go over the box.
    if (click && handlers_.Click) handlers_.Click(at);
    if (handlers_.MouseUp) handlers_.MouseUp(at);
}

void TPaintBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    pressed_ = false;
    if (handlers_.DoubleClick) handlers_.DoubleClick(event->position().toPoint());
}
