/*
 * Keeps a box's widgets in step with the data while touching them only when something differs. The
 * instance methods pass their own pointers to two static helpers, which hold the null check and
 * the comparison, so an absent widget is skipped in one place.
 */
#include "Telvinar/forms/StatusBox.h"

#include <QListWidget>
#include <QPalette>
#include <QWidget>

#include "gui/QtPlatform/Colours.h"

namespace Telvinar {

TStatusBox::TStatusBox(QListWidget* list, QWidget* background, QWidget* arrow)
    : List(list), Background(background), Arrow(arrow)
{
}

void TStatusBox::PaintPanel(QWidget* panel, std::uint32_t bgr)
{
    if (!panel) return;
    // The refresh comes every second: a panel that keeps its colour is not painted again.
    if (panel->autoFillBackground() && panel->palette().color(QPalette::Window) == ToQColor(bgr)) return;
    // The Window role colours the panel only while autoFillBackground is on, so both are set here
    // and both are tested above.
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, ToQColor(bgr));
    panel->setPalette(palette);
    panel->setAutoFillBackground(true);
    panel->update();
}

void TStatusBox::SetListLines(QListWidget* list, const std::vector<std::string>& lines)
{
    if (!list) return;
    // Unchanged lines are left as they are, so an idle refresh paints nothing.
    bool same = list->count() == static_cast<int>(lines.size());
    // Equal counts are a precondition of this loop, which keeps lines[i] in range; the first
    // differing line ends it.
    for (int i = 0; same && i < list->count(); ++i) same = list->item(i)->text().toStdString() == lines[i];
    if (same) return;
    list->clear();
    for (const std::string& line : lines) list->addItem(QString::fromStdString(line));
}

void TStatusBox::SetLines(const std::vector<std::string>& lines) { SetListLines(List, lines); }

void TStatusBox::SetArrowColour(bool live) { PaintPanel(Arrow, live ? LiveArrowColour : DeadArrowColour); }

void TStatusBox::SetBackgroundColour(bool live)
{
    PaintPanel(Background, live ? LiveBackgroundColour : DeadBackgroundColour);
}

void TStatusBox::SetLiveColours(bool live)
{
    SetArrowColour(live);
    SetBackgroundColour(live);
}

}  // namespace Telvinar
