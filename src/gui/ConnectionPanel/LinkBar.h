#pragma once
// The picture of a link: a band 14 pixels thick through the middle of its
// box, across it (landscape) or along it (portrait), with an optional caption.
#include <QColor>
#include <QString>
#include <QWidget>

class TLinkBar : public QWidget {
public:
    static constexpr int HalfThickness = 7;

    TLinkBar(QWidget* parent, bool portrait);
    void SetColour(const QColor& colour);
    QColor Colour() const { return Colour_; }
    void SetCaption(const QString& caption, const QColor& colour);
    QString Caption() const { return Caption_; }
    // The band inside the widget.
    QRect Band() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool Portrait;
    QColor Colour_;
    QString Caption_;
    QColor CaptionColour;
};
