/*
 * An event filter on the watched widget makes the stored call at each resize event. The filter
 * object is the widget's child, so both end together.
 */
#include "gui/QtPlatform/ResizeWatch.h"

#include <QEvent>
#include <QWidget>

TResizeWatch::TResizeWatch(QWidget* watched, std::function<void()> onResize)
    : QObject(watched), onResize_(std::move(onResize))
{
    watched->installEventFilter(this);
}

TResizeWatch::TResizeWatch(QWidget* watched, const QObject* context, std::function<void()> onResize)
    : TResizeWatch(watched, std::move(onResize))
{
    // The filter stays installed; the emptied function is what stops the calls.
    QObject::connect(context, &QObject::destroyed, this, [this] { onResize_ = nullptr; });
}

bool TResizeWatch::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::Resize && onResize_) onResize_();
    // False lets the widget handle the resize itself afterwards.
    return false;
}
