/*
 * Keeps all lines given and paints, from the top, those that fit as whole rows at the present
 * height.
 */
#include "gui/ConnectionPanel/LineList.h"

#include <QPainter>

TLineList::TLineList(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    setAutoFillBackground(true);
}

// The two extra pixels separate the rows.
int TLineList::ItemHeight() const { return fontMetrics().height() + 2; }

// Rounds down: a height of 50 with rows of 16 gives 3 rows, and 2 pixels stay empty.
int TLineList::VisibleRows() const { return height() / ItemHeight(); }

void TLineList::SetLines(const std::vector<std::string>& lines)
{
    Lines_ = lines;
    update();
}

std::vector<std::string> TLineList::Lines() const
{
    // Only the copy is cut, so a list that grows taller shows the lines it had to drop before.
    std::vector<std::string> shown = Lines_;
    const auto rows = static_cast<std::size_t>(std::max(0, VisibleRows()));
    if (shown.size() > rows) shown.resize(rows);
    return shown;
}

void TLineList::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const int rowHeight = ItemHeight();
    const auto shown = Lines();
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const QRect row(0, static_cast<int>(i) * rowHeight, width(), rowHeight);
        painter.drawText(row, Qt::AlignCenter, QString::fromStdString(shown[i]));
    }
}
