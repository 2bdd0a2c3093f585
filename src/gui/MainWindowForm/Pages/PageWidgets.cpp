/*
 * Supplies the shared parts from which the pages build their buttons, rows, tab sheets and menus.
 * A page usually makes its action, then a button bound to it, then a row, and passes its views and
 * the row to TabSheet, which moves them into one page. Fonts are fitted by measuring captions
 * against the width at hand, on each resize for button rows and on call for tabs.
 */
#include "gui/MainWindowForm/Pages/PageWidgets.h"

#include <algorithm>

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "gui/QtPlatform/Fonts.h"
#include "gui/QtPlatform/GridPanel.h"
#include "gui/QtPlatform/ResizeWatch.h"

namespace PageWidgets {

QFont FaceFont(int points)
{
    QFont font(SubstituteFontFamily(QString::fromLatin1(FontFace)));
    font.setPointSize(points);
    return font;
}

QFont FacePixels(int pixels)
{
    QFont font(SubstituteFontFamily(QString::fromLatin1(FontFace)));
    // Qt refuses a pixel size of 0 or less, so small results are raised to 1.
    font.setPixelSize(std::max(1, pixels));
    return font;
}

QAction* MakeAction(QObject* owner, const char* name, const char* caption)
{
    auto* action = new QAction(QString::fromUtf8(caption), owner);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

// A click triggers the action, and a change of the action is copied back to the button. The
// copying happens on the change signal, not at binding, so the button must start with the right
// caption; ActionButton sees to that.
QPushButton* BindToAction(QPushButton* button, const char* name, QAction* action)
{
    Named(button, name);
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    QObject::connect(action, &QAction::changed, button, [button, action] {
        button->setText(action->text());
        button->setEnabled(action->isEnabled());
        button->setVisible(action->isVisible());
    });
    return button;
}

QPushButton* ActionButton(QWidget* parent, const char* name, QAction* action)
{
    return BindToAction(new QPushButton(action->text(), parent), name, action);
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption)
{
    return Named(new QPushButton(QString::fromLatin1(caption), parent), name);
}

// The two exclude each other through their common parent, so they must stay in the same one. "Edit
// Off" starts down.
void EditButtons(QWidget* parent, QPushButton*& on, QPushButton*& off, const char* onName, const char* offName)
{
    on = Button(parent, onName, "Edit On");
    off = Button(parent, offName, "Edit Off");
    on->setCheckable(true);
    off->setCheckable(true);
    on->setAutoExclusive(true);
    off->setAutoExclusive(true);
    off->setChecked(true);
}

QWidget* ButtonRow(QWidget* parent, const char* name, std::initializer_list<QWidget*> buttons)
{
    auto* row = Named(new QWidget(parent), name);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(2);
    for (QWidget* button : buttons) {
        button->setParent(row);
        // Ignoring the width hints lets the layout share the row evenly, whatever the captions'
        // lengths.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
        layout->addWidget(button);
    }
    // The layout sizes the row after the window's own resize.
    new TResizeWatch(row, [row] { FitButtonCaptions(row, row->window()->font()); });
    return row;
}

// Each button starts again from `font`, so captions grow back when the row widens. The size drops
// a point at a time and stops at 5 even if the caption is still too wide: from 8 points, 7, 6 and
// 5 are tried.
void FitButtonCaptions(QWidget* row, const QFont& font)
{
    for (QAbstractButton* button : row->findChildren<QAbstractButton*>()) {
        QString caption = button->text();
        // The mnemonic mark takes no width on the button, so it is left out of the measurement.
        caption.remove(QLatin1Char('&'));
        QFont fitted = font;
        const int room = button->width() - 8;
        while (fitted.pointSize() > 5 && QFontMetrics(fitted).horizontalAdvance(caption) > room)
            fitted.setPointSize(fitted.pointSize() - 1);
        // Setting an equal font again would only cause needless layout work.
        if (button->font() != fitted) button->setFont(fitted);
    }
}

// The page has no parent yet; adding it to a tab control gives it one. Views of fixed height get
// stretch 0 and the others share the remaining height equally.
QWidget* TabSheet(const char* name, std::initializer_list<QWidget*> above, QWidget* buttons)
{
    auto* page = Named(new QWidget, name);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (QWidget* widget : above) {
        widget->setParent(page);
        column->addWidget(widget, widget->sizePolicy().verticalPolicy() == QSizePolicy::Fixed ? 0 : 1);
    }
    buttons->setParent(page);
    column->addWidget(buttons);
    return page;
}

void AddMenuItems(QMenu* menu, std::initializer_list<QAction*> actions)
{
    for (QAction* action : actions) {
        if (action) menu->addAction(action);
        else menu->addSeparator();
    }
}

QMenu* PopupMenu(QWidget* owner, const char* name, QWidget* widget)
{
    auto* menu = Named(new QMenu(owner), name);
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(widget, &QWidget::customContextMenuRequested, menu,
                     [widget, menu](const QPoint& at) { menu->popup(widget->mapToGlobal(at)); });
    return menu;
}

// Call it after the tabs are added, since the captions measured are those present now. Fitting
// starts from the control's font, not the tab bar's, so repeated calls don't shrink the text step
// by step.
void SetTabWidth(QTabWidget* control, int width)
{
    control->tabBar()->setUsesScrollButtons(false);
    control->tabBar()->setElideMode(Qt::ElideNone);
    control->tabBar()->setStyleSheet(
        QStringLiteral("QTabBar::tab { width: %1px; padding: 3px 0px; border: 1px solid palette(mid); "
                       "border-bottom: none; background: palette(button); }"
                       "QTabBar::tab:selected { background: palette(window); }")
            .arg(std::max(width, 1)));
    // A caption wider than its tab gets a smaller font rather than being cut.
    QStringList captions;
    for (int i = 0; i < control->count(); ++i) captions << control->tabText(i);
    control->tabBar()->setFont(LineFittingFont(control->font(), width - 6, captions));
    // The tab bar's height follows its font only when its control lays it out again.
    QEvent relayout(QEvent::LayoutRequest);
    // sendEvent handles the event before it returns, so an event on the stack is fine here.
    QCoreApplication::sendEvent(control, &relayout);
}

}  // namespace PageWidgets
