/*
 * Builds the panel's nested widgets and recolours them. A grid is a widget with a box layout, and
 * each box in it is an outer widget around an inner one, with the margin between them serving as
 * the coloured frame. Callers keep the inner widget; the colour functions reach the frame through
 * its parent. The usual order is AddGrid, AddBox with its contents, then Realise. Qt's parent
 * ownership frees everything with the grid.
 */
#include "gui/ConnectionPanel/ConnectionPainter.h"

#include <QBoxLayout>
#include <QLabel>
#include <QWidget>

#include "gui/ConnectionPanel/LineList.h"
#include "gui/ConnectionPanel/LinkBar.h"
#include "gui/ConnectionPanel/PanelColours.h"

namespace {

constexpr int BoxMargin = 3;

QBoxLayout* FillingLayout(QWidget* parent)
{
    // A widget has one layout, so an existing one is reused; a caption and its list, or a grid
    // added later, line up in it.
    if (auto* layout = qobject_cast<QBoxLayout*>(parent->layout())) return layout;
    auto* layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

void Paint(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    // A child widget does not paint its Window colour by default, so the palette alone would show
    // nothing.
    widget->setAutoFillBackground(true);
}

}  // namespace

QWidget* TConnectionPainter::AddGrid(QWidget* parent, bool portrait)
{
    auto* grid = new QWidget(parent);
    // Ignored size hints leave the division of space to the stretch factors.
    grid->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    auto* cells = new QBoxLayout(portrait ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, grid);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setSpacing(0);
    // An earlier grid in the same parent would share the space, so callers delete it first.
    FillingLayout(parent)->addWidget(grid);
    return grid;
}

void TConnectionPainter::Realise(QWidget* grid)
{
    // Sizes are otherwise set when the event loop gets to the layout, too late for code that reads
    // them right after.
    if (grid->parentWidget() && grid->parentWidget()->layout()) grid->parentWidget()->layout()->activate();
    grid->show();
}

QWidget* TConnectionPainter::AddBox(QWidget* grid, int percent)
{
    const QColor background = grid->palette().color(QPalette::Window);
    auto* outer = new QWidget(grid);
    outer->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    Paint(outer, background);
    auto* frame = new QVBoxLayout(outer);
    frame->setContentsMargins(BoxMargin, BoxMargin, BoxMargin, BoxMargin);
    frame->setSpacing(0);
    auto* inner = new QWidget(outer);
    inner->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // The inner colour is set explicitly because children inherit palette changes; without it a
    // state colour given to the frame would fill the whole box.
    Paint(inner, background);
    frame->addWidget(inner);
    // The percentage serves as a stretch factor, so shares are relative to the sum of the grid's
    // factors.
    if (auto* cells = qobject_cast<QBoxLayout*>(grid->layout())) cells->addWidget(outer, percent);
    return inner;
}

void TConnectionPainter::AddTitledList(QWidget* inner, const QString& caption, QLabel*& label, TLineList*& list)
{
    label = new QLabel(caption, inner);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() + 2);
    label->setFont(font);
    list = new TLineList(inner);
    auto* layout = FillingLayout(inner);
    layout->addWidget(label);
    // The stretch of 1 gives the list all height the caption leaves.
    layout->addWidget(list, 1);
}

TLinkBar* TConnectionPainter::AddLinkBar(QWidget* inner, bool portrait)
{
    auto* bar = new TLinkBar(inner, portrait);
    FillingLayout(inner)->addWidget(bar);
    return bar;
}

void TConnectionPainter::SetBoxColour(QWidget* inner, std::uint32_t colour)
{
    if (inner && inner->parentWidget()) Paint(inner->parentWidget(), ToQColor(colour));
}

std::uint32_t TConnectionPainter::BoxColour(QWidget* inner)
{
    // No box reads as 0, the same value as a black frame.
    if (!inner || !inner->parentWidget()) return 0;
    const QColor c = inner->parentWidget()->palette().color(QPalette::Window);
    // Red is in the low byte: red 1, green 2, blue 3 gives 0x030201.
    return static_cast<std::uint32_t>(c.red()) | static_cast<std::uint32_t>(c.green()) << 8 |
           static_cast<std::uint32_t>(c.blue()) << 16;
}

void TConnectionPainter::FillList(TLineList* list, const std::vector<std::string>& lines)
{
    if (list) list->SetLines(lines);
}

std::uint32_t TConnectionPainter::StateColour(bool good) { return good ? PanelColours::Green : PanelColours::Red; }
