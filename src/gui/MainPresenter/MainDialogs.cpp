/*
 * Opens the dialogs for the tool operations, each with its own lifetime: the options are built
 * once, the wizard lives for one call, and the status window lasts from its creation to its
 * release.
 */
#include "gui/MainPresenter/MainDialogs.h"

#include "core/Connections/ModemCommunicator.h"
#include "gui/Forms/ConnectionOptions.h"
#include "gui/Forms/StatusDisplay.h"
#include "gui/Presenters/SettingsPresenter.h"
#include "gui/Settings/SetOffset.h"

TMainDialogs::TMainDialogs(QWidget* owner, qvp::IDeviceWatcher& watcher) : Owner(owner), Watcher(watcher) {}

// Defined here because deleting the held dialogs needs their full types, which the header only
// declares.
TMainDialogs::~TMainDialogs() = default;

std::uint16_t TMainDialogs::ShowConnectionOptions(IConnectionOptionsTarget& manager)
{
    // Later calls leave `manager` unused; the dialog was built with the first.
    if (!Options) Options = std::make_unique<TConnectionOptions>(Owner, manager, Watcher);
    return static_cast<std::uint16_t>(Options->Execute());
}

void TMainDialogs::ShowOffsetWizard(TQVTool& tool, TOffsetSettings& offsets, ICommunicator& communicator, int mode)
{
    TSetOffset wizard(Owner, tool, offsets, communicator, mode);
    wizard.exec();
}

void TMainDialogs::ShowOffsetSettings()
{
    if (Settings) Settings->ShowOffsetSettings();
}

void TMainDialogs::CreateStatusWindow(const TStatusWindowSources& s)
{
    // The pointers in `s` are dereferenced unchecked, so each must be set.
    Status = std::make_unique<TStatusDisplay>(Owner, s.SettingsFolder, *s.DisplaySettings, *s.Connection, *s.Tool,
                                              *s.Modems, *s.OffsetSettings);
}

void TMainDialogs::ShowStatusWindow()
{
    if (Status) Status->show();
}

void TMainDialogs::ReleaseStatusWindow() { Status.reset(); }
