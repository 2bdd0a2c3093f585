#pragma once
// The status area: the detail lists of Computer, Uphole Modem, wireline,
// Downhole Modem and Tool, and the colours that show which parts of the
// chain answered. Update runs on the main presenter's thread and reaches
// the controls only through synchronised calls.
#include <QPointer>

#include "Telvinar/forms/StatusBox.h"
#include "Telvinar/forms/WirelineActionPresenter.h"

class QListWidget;

namespace Telvinar {

class TWirelinePresenter : public TWirelineActionPresenter {
public:
    explicit TWirelinePresenter(TLintrelActor& lintrel);

    void SetComputerListBox(QListWidget* list);
    void SetWirelineListBox(QListWidget* list);
    void SetUHModemBox(QListWidget* list, QWidget* background, QWidget* arrow);
    void SetDHModemBox(QListWidget* list, QWidget* background, QWidget* arrow);
    void SetToolBox(QListWidget* list, QWidget* background, QWidget* arrow);

    void Update();
    // User-interface thread.
    void FillDetailLists();
    void UpdateColours();

private:
    QPointer<QListWidget> ComputerList;
    QPointer<QListWidget> WirelineList;
    TStatusBox UHModemBox;
    TStatusBox DHModemBox;
    TStatusBox ToolBox;
};

}  // namespace Telvinar
