/*
 * Panels are laid out from the left by PanelRect, which both painting and partial updates use, so
 * a changed text repaints just its own panel. Widths and texts are parallel vectors resized
 * together in SetPanelWidths, which has to come before SetText: a text for a panel that doesn't
 * exist is dropped.
 */
#include "gui/QtPlatform/PanelStatusBar.h"

#include <QPainter>

TPanelStatusBar::TPanelStatusBar(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TPanelStatusBar::SetPanelWidths(const std::vector<int>& widths)
{
    widths_ = widths;
    // Texts of the panels that remain are kept; added panels start empty.
    texts_.resize(widths.size());
    update();
}

void TPanelStatusBar::SetText(int panel, const std::string& text)
{
    if (panel < 0 || panel >= PanelCount() || texts_[static_cast<std::size_t>(panel)] == text) return;
    texts_[static_cast<std::size_t>(panel)] = text;
    update(PanelRect(panel));
}

std::string TPanelStatusBar::Text(int panel) const
{
    return panel >= 0 && panel < PanelCount() ? texts_[static_cast<std::size_t>(panel)] : std::string();
}

QRect TPanelStatusBar::PanelRect(int panel) const
{
    // A 2-pixel gap between panels, as a status bar's panels have.
    int left = 0;
    // With widths 100 and 50, panel 1 starts at 102 and is 50 wide. A number out of range gives a
    // rectangle of zero width.
    for (int i = 0; i < panel && i < PanelCount(); ++i) left += widths_[static_cast<std::size_t>(i)] + 2;
    const int width = panel >= 0 && panel < PanelCount() ? widths_[static_cast<std::size_t>(panel)] : 0;
    return QRect(left, 1, width, height() - 2);
}

QSize TPanelStatusBar::sizeHint() const
{
    return QSize(QWidget::sizeHint().width(), fontMetrics().height() + 6);
}

void TPanelStatusBar::paintEvent(QPaintEvent*)
{
    QPainter canvas(this);
    for (int i = 0; i < PanelCount(); ++i) {
        const QRect rect = PanelRect(i);
        canvas.save();
        canvas.setClipRect(rect);
        if (!handler_ || !handler_(canvas, i, rect)) {
            canvas.setPen(palette().color(QPalette::Mid));
            // An outline drawn with a one-pixel pen reaches one pixel past the rectangle's right
            // and bottom, where the clip would cut it off.
            canvas.drawRect(rect.adjusted(0, 0, -1, -1));
            canvas.setPen(palette().color(QPalette::WindowText));
            canvas.drawText(rect, Qt::AlignCenter, QString::fromStdString(texts_[static_cast<std::size_t>(i)]));
        }
        canvas.restore();
    }
}
