#pragma once
// The display settings dialog as core code sees it. The dialog itself is a
// window of the user-interface layer, which installs its implementation at
// start; tests install a fake. TDisplaySettingsEx::ShowDialog runs it on the
// user-interface thread.
#include <cstdint>

class TDisplaySettingsEx;

class IDisplaySettingsDialog {
public:
    static constexpr std::int32_t ResultOk = 1;
    static constexpr std::int32_t ResultCancel = 2;

    virtual ~IDisplaySettingsDialog() = default;

    // Shows the modal dialog for `settings`, opening on `page`; on return
    // `page` holds the page that was showing when it closed. Returns the
    // modal result: ResultOk when saved, ResultCancel otherwise. Runs on the
    // user-interface thread only.
    virtual std::int32_t Execute(TDisplaySettingsEx& settings, std::int32_t& page) = 0;
};

IDisplaySettingsDialog* InstalledDisplaySettingsDialog();
// nullptr uninstalls; the caller keeps ownership.
void InstallDisplaySettingsDialog(IDisplaySettingsDialog* dialog);
