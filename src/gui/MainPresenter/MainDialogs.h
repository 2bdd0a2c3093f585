#pragma once
// The survey program's dialogs that the tool operations open: the
// connection options (kept from their first showing, so the port list keeps
// following the devices), the offset wizard, the offset settings, and the
// status window, built and released with the tool thread. User-interface
// thread only: the tool thread reaches them through synchronised calls.
#include <memory>

#include "core/MainServices/IMainDialogs.h"

class QWidget;
class TConnectionOptions;
class TSettingsPresenter;
class TStatusDisplay;

namespace qvp {
class IDeviceWatcher;
}

class TMainDialogs : public IMainDialogs {
public:
    TMainDialogs(QWidget* owner, qvp::IDeviceWatcher& watcher);
    ~TMainDialogs() override;

    // The presenter of the offset settings, once it exists.
    void SetSettingsPresenter(TSettingsPresenter* presenter) { Settings = presenter; }

    std::uint16_t ShowConnectionOptions(IConnectionOptionsTarget& manager) override;
    void ShowOffsetWizard(TQVTool& tool, TOffsetSettings& offsets, ICommunicator& communicator, int mode) override;
    void ShowOffsetSettings() override;
    void CreateStatusWindow(const TStatusWindowSources& sources) override;
    void ShowStatusWindow() override;
    void ReleaseStatusWindow() override;

    TStatusDisplay* StatusWindow() const { return Status.get(); }

private:
    QWidget* Owner;
    qvp::IDeviceWatcher& Watcher;
    TSettingsPresenter* Settings = nullptr;
    std::unique_ptr<TConnectionOptions> Options;
    std::unique_ptr<TStatusDisplay> Status;
};
