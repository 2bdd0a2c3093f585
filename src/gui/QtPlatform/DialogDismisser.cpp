/*
 * Rejects modal dialogs by two routes: DismissOpenDialogs goes once through the top-level widgets,
 * and an application-wide event filter catches later dialogs at their show event. The QApplication
 * must exist before a dismisser is constructed.
 */
#include "gui/QtPlatform/DialogDismisser.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>

TDialogDismisser::TDialogDismisser() { qApp->installEventFilter(this); }

TDialogDismisser::~TDialogDismisser()
{
    // qApp is null once the application object is gone.
    if (qApp) qApp->removeEventFilter(this);
}

bool TDialogDismisser::DismissOpenDialogs()
{
    bool any = false;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (!dialog || !dialog->isVisible() || !dialog->isModal()) continue;
        any = true;
        dialog->reject();
    }
    return any;
}

bool TDialogDismisser::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show) {
        auto* dialog = qobject_cast<QDialog*>(watched);
        // Once its own loop runs, so the rejection ends that loop.
        if (dialog && dialog->isModal()) {
            // The dialog may be deleted before the queued call runs; the QPointer then reads null.
            QPointer<QDialog> shown(dialog);
            QMetaObject::invokeMethod(
                dialog, [shown] {
                    if (shown && shown->isVisible()) shown->reject();
                },
                Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(watched, event);
}
