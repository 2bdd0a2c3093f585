#pragma once
// Shows each long operation the tool actions open in the long-operation
// window, modally; the program installs one at start.
#include "core/LongProgress/LongProgressHost.h"

class QWidget;

class TLongProgressFormHost : public ILongProgressHost {
public:
    // `owner` (may be absent) is the window the dialogs are centred on.
    explicit TLongProgressFormHost(QWidget* owner = nullptr) : Owner(owner) {}

    void ShowModal(TLongProgress& operation) override;

private:
    QWidget* Owner;
};
