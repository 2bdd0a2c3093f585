#pragma once
// Gives an action its caption and what it runs; a null action is skipped.
// The connection ends with `context`.
#include <QAction>
#include <QObject>
#include <QString>

template <class F>
void BindActionTo(QAction* action, const char* caption, QObject* context, F run)
{
    if (!action) return;
    action->setText(QString::fromUtf8(caption));
    QObject::connect(action, &QAction::triggered, context, run);
}
