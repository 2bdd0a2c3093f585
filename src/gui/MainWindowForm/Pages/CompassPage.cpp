/*
 * Builds the compass tab, a paint box with a row of three action buttons, and links it to the
 * survey data presenter. The constructor makes the paint box, which Bind then registers as a view
 * and the event filter watches for double-clicks.
 */
#include "gui/MainWindowForm/Pages/CompassPage.h"

#include <QAction>
#include <QEvent>
#include <QPushButton>
#include <QTabWidget>

#include "gui/MainWindowForm/Pages/PageWidgets.h"
#include "gui/Presenters/SurveyDataPresenter.h"
#include "gui/QtPlatform/GridPanel.h"
#include "gui/QtPlatform/PaintBox.h"

// The window becomes the QObject parent and so deletes this page; the compassWindow action is kept
// as a pointer for later double-clicks.
TCompassPage::TCompassPage(QWidget* window, QTabWidget* pages, QAction* compassWindow, QAction* showStatus,
                           QAction* displaySettings)
    : QObject(window), compassWindow_(compassWindow)
{
    CompassPaintBox = Named(new TPaintBox, "CompassPaintBox");
    CompassWindowBtn = PageWidgets::ActionButton(window, "CompassWindowBtn", compassWindow);
    ShowStatusBtn = PageWidgets::ActionButton(window, "ShowStatusBtn", showStatus);
    ShowDisplaySettingsBtn = PageWidgets::ActionButton(window, "ShowDisplaySettingsBtn", displaySettings);
    CompassButtonRow =
        PageWidgets::ButtonRow(window, "CompassButtonRow", {CompassWindowBtn, ShowStatusBtn, ShowDisplaySettingsBtn});
    pages->addTab(PageWidgets::TabSheet("CompassTabSheet", {CompassPaintBox}, CompassButtonRow),
                  QString::fromLatin1(Title));
    CompassPaintBox->installEventFilter(this);
}

void TCompassPage::Bind(TSurveyDataPresenter& data, const std::string& window)
{
    data.AddCompassView(window, CompassPaintBox);
}

bool TCompassPage::eventFilter(QObject* watched, QEvent* event)
{
    // The double-click is not consumed: the base filter returns false, so the paint box still
    // receives it.
    if (watched == CompassPaintBox && event->type() == QEvent::MouseButtonDblClick) compassWindow_->trigger();
    return QObject::eventFilter(watched, event);
}
