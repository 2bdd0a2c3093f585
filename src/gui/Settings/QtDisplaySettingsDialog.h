#pragma once
// The display settings dialog for core code: the program installs one of
// these at start (InstallDisplaySettingsDialog), and
// TDisplaySettingsEx::ShowDialog runs it on the user-interface thread.
#include "core/Settings/DisplaySettingsDialog.h"

class TQtDisplaySettingsDialog : public IDisplaySettingsDialog {
public:
    // Centred on the active window when there is one.
    std::int32_t Execute(TDisplaySettingsEx& settings, std::int32_t& page) override;
};
