#include "gui/QtPlatform/ResizeWatch.h"

#include <QEvent>
#include <QWidget>

TResizeWatch::TResizeWatch(QWidget* watched, std::function<void()> onResize)
    : QObject(watched), onResize_(std::move(onResize))
{
    watched->installEventFilter(this);
}

bool TResizeWatch::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::Resize) onResize_();
    return false;
}
