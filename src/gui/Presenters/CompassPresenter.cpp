#include "gui/Presenters/CompassPresenter.h"

#include <QPainter>

#include "core/DataModels/CompassStation.h"

TCompassPresenter::TCompassPresenter(TPaintBox* paintBox, TDisplaySettingsEx& display)
    : paintBox_(paintBox), painter_(std::make_unique<TCompassPainter>(display))
{
    Hook();
}

TCompassPresenter::TCompassPresenter(const TCompassPresenter& copy)
    : paintBox_(copy.paintBox_), painter_(std::make_unique<TCompassPainter>(*copy.painter_))
{
    Hook();
}

TCompassPresenter::~TCompassPresenter()
{
    if (paintBox_) paintBox_->ClearHandlers(this);
}

void TCompassPresenter::Hook()
{
    if (!paintBox_) return;
    // Nothing is erased before a paint: the picture covers the whole box.
    paintBox_->setAttribute(Qt::WA_OpaquePaintEvent);
    TPaintBox::THandlers handlers;
    handlers.Paint = [this](QPainter& canvas) { PaintOn(canvas); };
    paintBox_->SetHandlers(this, std::move(handlers));
}

void TCompassPresenter::Paint()
{
    if (paintBox_) paintBox_->repaint();
}

void TCompassPresenter::PaintOn(QPainter& canvas)
{
    if (!paintBox_) return;
    // One locked reading: the flag, the angles, the offsets and the
    // temperature all come from the same update of the tool thread.
    const TCompassStation::TReading station = TCompassStation::Instance().GetReading();
    if (station.HasData)
        painter_->PaintStation(paintBox_->width(), paintBox_->height(), canvas, station);
    else
        painter_->PaintNoStation(paintBox_->width(), paintBox_->height(), canvas);
}
