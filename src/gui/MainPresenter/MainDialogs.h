#pragma once
// The survey program's dialogs that the tool operations open: the
// connection options (kept from their first showing, so the port list keeps
// following the devices), the offset wizard, the offset settings, and the
// status window, built and released with the tool thread. User-interface
// thread only: the tool thread reaches them through synchronised calls.
#include <functional>
#include <memory>

#include "MainServices/MainDialogs.h"

class QWidget;
class TConnectionOptions;
class TStatusDisplay;

namespace qvp {
class IDeviceWatcher;
}

class TMainDialogs : public IMainDialogs {
public:
    struct TSettingsCalls {
        std::function<void()> ShowOffsetSettings;
        std::function<void(TQVTool&, TOffsetSettings&, ICommunicator&, int)> ShowOffsetWizard;
    };

    TMainDialogs(QWidget* owner, qvp::IDeviceWatcher& watcher);
    ~TMainDialogs() override;

    // The settings presenter's dialogs, once it exists.
    void SetSettingsCalls(TSettingsCalls calls) { Settings = std::move(calls); }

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
    TSettingsCalls Settings;
    std::unique_ptr<TConnectionOptions> Options;
    std::unique_ptr<TStatusDisplay> Status;
};
