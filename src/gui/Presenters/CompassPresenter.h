#pragma once
// One paint box showing the live compass: its paint goes to a compass
// painter of its own, drawing the process-wide compass station.
// User-interface thread only; the tool thread writes the station.
#include <memory>

#include <QPointer>

#include "gui/Painters/CompassPainter.h"
#include "gui/QtPlatform/PaintBox.h"

class TDisplaySettingsEx;

class TCompassPresenter {
public:
    TCompassPresenter(TPaintBox* paintBox, TDisplaySettingsEx& display);
    // The copy draws with a painter of its own and takes the box's paint
    // over; the original no longer unhooks it when destroyed.
    TCompassPresenter(const TCompassPresenter& copy);
    TCompassPresenter& operator=(const TCompassPresenter&) = delete;
    ~TCompassPresenter();

    // Repaints the box now (refreshes call it after the station changed).
    void Paint();
    // The picture on a canvas of the box's size.
    void PaintOn(QPainter& canvas);

    const TCompassPainter& Painter() const { return *painter_; }

private:
    void Hook();

    QPointer<TPaintBox> paintBox_;
    std::unique_ptr<TCompassPainter> painter_;
};
