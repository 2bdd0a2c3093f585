#pragma once
// The status area: the detail lists of Computer, Uphole Modem, wireline,
// Downhole Modem and Tool, and the colours that show which parts of the
// chain answered. Update runs on the main presenter's thread and reaches
// the controls only through synchronised calls.
#include <optional>
#include <string>
#include <vector>

#include <QPointer>

#include "Telvinar/ModemThread/Lintrel.h"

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

    // Main presenter's thread: reaches the controls only when what they
    // show has changed since the last refresh that reached them.
    void Update();

private:
    // What the status area shows, read on the presenter's thread.
    struct TStatusShown {
        std::vector<std::string> Computer, UHModem, Wireline, DHModem, Tool;
        TLintrel::TLiveFlags Flags;
        bool operator==(const TStatusShown&) const = default;
    };
    TStatusShown Collect();
    // User-interface thread.
    void Show(const TStatusShown& status);

    QPointer<QListWidget> ComputerList;
    QPointer<QListWidget> WirelineList;
    TStatusBox UHModemBox;
    TStatusBox DHModemBox;
    TStatusBox ToolBox;
    // What the controls show now; presenter's thread only.
    std::optional<TStatusShown> shown_;
};

}  // namespace Telvinar
