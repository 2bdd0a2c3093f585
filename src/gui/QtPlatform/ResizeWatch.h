#pragma once
// Runs a call whenever the watched widget changes size: for what follows a
// widget's own size, which a layout sets after its window's resize.
#include <functional>

#include <QObject>

class QWidget;

class TResizeWatch : public QObject {
public:
    // Owned by `watched`.
    TResizeWatch(QWidget* watched, std::function<void()> onResize);
    // The same for a call on an object that may go before `watched`: no
    // call is made once `context` is destroyed.
    TResizeWatch(QWidget* watched, const QObject* context, std::function<void()> onResize);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> onResize_;
};
