#pragma once
// While it lives, every modal dialog of the application is dismissed as Esc
// would dismiss it: those open now (DismissOpenDialogs) and any that opens
// later. A program that closes while a worker waits in a dialog shown for it
// lets the worker go on to its end instead of waiting for an answer nobody
// will give. A dialog that refuses (an update in progress) stays open.
#include <QObject>

class TDialogDismisser : public QObject {
public:
    TDialogDismisser();
    ~TDialogDismisser() override;
    TDialogDismisser(const TDialogDismisser&) = delete;
    TDialogDismisser& operator=(const TDialogDismisser&) = delete;

    // Rejects each visible modal dialog; true when there was any.
    static bool DismissOpenDialogs();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
