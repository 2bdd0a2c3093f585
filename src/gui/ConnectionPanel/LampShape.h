#pragma once
// A round lamp filling its widget, inside a small margin.
#include <QColor>
#include <QWidget>

class TLampShape : public QWidget {
public:
    explicit TLampShape(QWidget* parent);
    void SetColour(const QColor& colour);
    QColor Colour() const { return Colour_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor Colour_;
};
