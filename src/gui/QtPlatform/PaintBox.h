#pragma once
// A surface its owner paints and reads the pointer on: opaque (nothing is
// erased before a paint), with the pointing-hand cursor. The owner sets the
// handlers; pointer positions come from the events, in the box's own
// coordinates. User-interface thread only.
#include <functional>

#include <QWidget>

class QPainter;

class TPaintBox : public QWidget {
public:
    struct THandlers {
        std::function<void(QPainter& canvas)> Paint;
        std::function<void(QPoint at)> Click;
        std::function<void(QPoint at)> DoubleClick;
        std::function<void(QPoint at, Qt::MouseButtons buttons)> MouseDown;
        std::function<void(QPoint at, Qt::MouseButtons buttons)> MouseMove;
        std::function<void(QPoint at)> MouseUp;
    };

    explicit TPaintBox(QWidget* parent = nullptr);

    // The handlers belong to `owner` until it clears them or another owner
    // installs its own; clearing by an owner that no longer holds them does
    // nothing.
    void SetHandlers(const void* owner, THandlers handlers);
    void ClearHandlers(const void* owner);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    const void* owner_ = nullptr;
    THandlers handlers_;
    // A left press and release on the box without a double click between is a click.
    bool pressed_ = false;
};
