#pragma once
// Gives an action its caption and what it runs, and a "More Actions..."
// button its menu; a null action or button is skipped. The connections end
// with `context`.
#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>

template <class F>
void BindActionTo(QAction* action, const char* caption, QObject* context, F run)
{
    if (!action) return;
    action->setText(QString::fromUtf8(caption));
    QObject::connect(action, &QAction::triggered, context, run);
}

// The button opens `menu` at the button's top-left corner on the screen.
inline void BindMoreActionsMenu(QAbstractButton* button, QMenu* menu, QObject* context)
{
    if (!button) return;
    button->setText(QStringLiteral("More Actions..."));
    QPointer<QMenu> popup(menu);
    QObject::connect(button, &QAbstractButton::clicked, context, [button, popup] {
        if (popup) popup->popup(button->mapToGlobal(QPoint(0, 0)));
    });
}
