/*
 * Runs the auto-connect operation behind its window and decides its outcome. Construction closes
 * the manager's link and keeps the modem communicator found afterwards; Run gives a new worker to
 * RunWorker, with a check that reads the tool record and the link's kind instead of a result from
 * the worker. Stop acts through a flag on the link, and the device callback may close the window
 * between runs.
 */
#include "core/LongProgress/AutoConnect/AutoConnectForm.h"

#include "core/Connections/Communicator.h"
#include "core/Connections/ConnectionState.h"
#include "core/Logging/LogManager.h"
#include "core/LongProgress/AutoConnect/AutoConnectThread.h"
#include "core/QVCommunicators/ConnectionManager.h"
#include "core/Tool/QVTool.h"
#include "platform/SerialDevicePath.h"

namespace {

// The modem communicator of the link the manager holds once it is closed.
TModemCommunicator& ClosedLinkModems(TConnectionManager& manager)
{
    manager.Disconnect();
    return manager.GetCommunicator().ConnectionState().ModemCommunicator();
}

}  // namespace

TAutoConnectForm::TAutoConnectForm(TQVTool& tool, TConnectionManager& manager)
    : TAutoConnectForm(tool, manager, TLogManager::Instance().SoftwareLog(), TLogManager::Instance().PacketsLog(),
                       manager.DataFolder())
{
}

TAutoConnectForm::TAutoConnectForm(TQVTool& tool, TConnectionManager& manager, TLogFile& softwareLog,
                                   TLogFile& packetsLog, const std::string& dataFolder)
    : TLongProgress(softwareLog), ConnectionManager(manager), Modems(ClosedLinkModems(manager)), Software(softwareLog),
      QVTool(tool), Packets(packetsLog), Data(dataFolder)
{
    SetCaption("Auto Connect");
}

// Unsubscribes, because the callback captures `this` and must not outlive the form.
TAutoConnectForm::~TAutoConnectForm() { WatchDevices(nullptr); }

void TAutoConnectForm::WatchDevices(qvp::IDeviceWatcher* watcher)
{
    // The old subscription goes first, so the form holds one at most; a null watcher just ends it.
    if (Watcher) Watcher->Unsubscribe(Subscription);
    Watcher = watcher;
    if (Watcher)
        Subscription = Watcher->Subscribe(
            [this](qvp::EDeviceChange change, const std::string& path) { WMDeviceChange(change, path); });
}

bool TAutoConnectForm::Run()
{
    return RunWorker([this] { return std::make_unique<TAutoConnectThread>(*this); },
                     [this] {
                         if (QVTool.IsInfoValid()) return true;
                         // The kind is read as the worker left it: a link set to direct or unknown
                         // on the way gets no offer.
                         if (ConnectionManager.GetCommunicator().ConnectionState().IsModem())
                             ConnectionManager.AskStartModemUtility(UtilityOfferText);
                         return false;
                     },
                     "Connection established.", "Connection not established.");
}

void TAutoConnectForm::Stop() { ConnectionManager.GetCommunicator().ConnectionState().SetOverrideCancel(true); }

void TAutoConnectForm::WMDeviceChange(qvp::EDeviceChange change, const std::string& devicePath)
{
    if (change != qvp::EDeviceChange::Arrival || !qvp::IsSerialDevicePath(devicePath)) return;
    AddSuccess("New device added.");
    // During a run the window stays open, since the worker still writes its lines there.
    if (!IsRunning()) CloseWindow();
}
