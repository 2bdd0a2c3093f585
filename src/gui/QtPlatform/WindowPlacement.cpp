/*
 * Corrects the place and size of top-level windows against a screen's available area. Positions
 * are worked out on the frame rectangle, which includes the title bar, while sizes are set on the
 * client area, so the frame's share is taken off first. Centring and fitting both finish with
 * KeepOnScreen, which has the last word on the position.
 */
#include "gui/QtPlatform/WindowPlacement.h"

#include <algorithm>

#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

namespace {

const QScreen* ScreenOf(const QWidget& window)
{
    // The window's centre decides its screen; when that point lies on no screen, the primary one
    // is taken, which is null if there are no screens.
    if (const QScreen* screen = QGuiApplication::screenAt(window.frameGeometry().center())) return screen;
    return QGuiApplication::primaryScreen();
}

// The start of a span of `size` placed at `at` within [low, low + room).
int Within(int at, int size, int low, int room)
{
    // A span too large for the room starts at its low edge, which also keeps the clamp's bounds in
    // order. Otherwise 400 wide at 1800 on a 1920 wide screen moves to 1520.
    if (size >= room) return low;
    return std::clamp(at, low, low + room - size);
}

}  // namespace

void KeepOnScreen(QWidget& window)
{
    const QScreen* screen = ScreenOf(window);
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QRect frame = window.frameGeometry();
    const QPoint placed(Within(frame.x(), frame.width(), area.x(), area.width()),
                        Within(frame.y(), frame.height(), area.y(), area.height()));
    if (placed != frame.topLeft()) window.move(window.pos() + (placed - frame.topLeft()));
}

void CentreOnOwner(QWidget& window, const QWidget* owner)
{
    QRect frame = window.frameGeometry();
    if (owner && owner->isVisible()) {
        frame.moveCenter(owner->frameGeometry().center());
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        frame.moveCenter(screen->availableGeometry().center());
    }
    window.move(window.pos() + (frame.topLeft() - window.frameGeometry().topLeft()));
    KeepOnScreen(window);
}

void FitToScreen(QWidget& window)
{
    const QScreen* screen = ScreenOf(window);
    if (!screen) return;
    const QSize frame = window.frameGeometry().size() - window.size();
    const QSize room = screen->availableGeometry().size() - frame;
    // The minimum size wins over the screen: such a window stays too large, and KeepOnScreen then
    // puts its top-left corner in view.
    const QSize fitted = window.size().boundedTo(room).expandedTo(window.minimumSize());
    if (fitted != window.size()) window.resize(fitted);
    KeepOnScreen(window);
}

QScrollArea* ScrollFixedClientArea(QWidget& window, const QSize& client)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("ClientArea"));
    content->setFixedSize(client);
    // Windows owned by this one (dialogs, pickers) stay where they are.
    const QObjectList children = window.children();
    // The loop runs over a copy of the list, because setParent takes each child out of the
    // window's own list.
    for (QObject* child : children) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget->isWindow()) continue;
        // Read before the move, since setParent puts the widget at (0, 0) of its new parent.
        const QRect place = widget->geometry();
        widget->setParent(content);
        widget->setGeometry(place);
    }
    auto* area = new QScrollArea;
    area->setObjectName(QStringLiteral("ClientScrollArea"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(content);
    // The window must not have a layout yet, as Qt does not replace an existing one.
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(area);
    window.resize(client);
    return area;
}
