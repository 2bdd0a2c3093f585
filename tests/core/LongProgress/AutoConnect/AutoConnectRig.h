#pragma once
// The auto-connect window end to end: the connection manager with its own
// link, the window's logic on a recording window, the action that opens it
// run on the test's thread as on the tool thread, and the simulated tool on
// its own USB interface, behind the wireline modems on the USB wireline
// interface, or on a pseudo-terminal (alone or behind the modems). The
// clock is manual over USB (exact waits) and scaled over the pseudo-terminal.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Actions/ConnectionActions/AutoConnectAction.h"
#include "core/Connections/Communicator.h"
#include "core/Connections/ConnectionState.h"
#include "core/LongProgress/AutoConnect/AutoConnectTexts.h"
#include "core/LongProgress/LongProgress.h"
#include "core/LongProgress/LongProgressHost.h"
#include "core/QVCommunicators/ConnectionManager.h"
#include "core/Tool/QVTool.h"
#include "platform/Clock.h"
#include "tests/sim/SyntheticStation.h"
#include "tests/sim/lib/SimModems.h"
#include "tests/sim/lib/SimTool.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/FakeD2XXDriver.h"
#include "tests/support/HookedClock.h"
#include "tests/support/ProgressRecorder.h"
#include "tests/support/RecordingLongProgressSink.h"
#include "tests/support/ScaledClock.h"
#include "tests/support/ScriptedMainDialogs.h"
#include "tests/support/SimLink.h"
#include "tests/support/TempDir.h"

// UsbOldWireline: a first-revision wireline interface on USB.
// Shows each long operation by a function of the test, installed while it lives.
class TFunctionLongProgressHost : public ILongProgressHost {
public:
    explicit TFunctionLongProgressHost(std::function<void(TLongProgress&)> show) : Show_(std::move(show))
    {
        Install(this);
    }
    ~TFunctionLongProgressHost() override { Install(nullptr); }
    TFunctionLongProgressHost(const TFunctionLongProgressHost&) = delete;
    TFunctionLongProgressHost& operator=(const TFunctionLongProgressHost&) = delete;
    void ShowModal(TLongProgress& operation) override { Show_(operation); }

private:
    std::function<void(TLongProgress&)> Show_;
};

enum class ETopology { UsbTool, UsbWireline, UsbOldWireline, PtyWireline, PtyTool };

class TAutoConnectRig {
public:
    explicit TAutoConnectRig(ETopology topology) : Topology(topology)
    {
        if (IsUsb()) useManual = std::make_unique<qvp::TClockOverride>(manual);
        else scaled = std::make_unique<TScaledClock>(0.1);
        sim.SetCalibrationRecord(cal.RecordBytes());
        SetDigestFlags(qvsim::TSimDigest{}.systemFlags);
        qvsim::ISimEndpoint& endpoint =
            topology == ETopology::UsbTool || topology == ETopology::PtyTool ? static_cast<qvsim::ISimEndpoint&>(sim)
                                                                                : modems;
        // A pty delivers bytes late under load, which shortens the silence
        // the modems measure: room for that (the exact guard is checked over USB).
        if (!IsUsb()) modems.SetGuardMs(1500);
        const char* description = topology == ETopology::UsbTool          ? "KRV 4KZDGyro"
                                  : topology == ETopology::UsbOldWireline ? "KRV Wireline Interface R0"
                                                                          : "KRV Wireline Interface R1";
        link = std::make_unique<TSimLink>(IsUsb() ? ELink::Usb : ELink::Pty, endpoint, driver,
                                          qvp::TFakeD2XXDevice{0, "QV0001", description});
        manager = std::make_unique<TConnectionManager>(recorder.view, tool, dialogs, software.Log(), packets.Log(),
                                                       comm.Log());
        if (!IsUsb()) manager->UseSerialConnection(link->PortName());
        manager->SetDataFolder(data);
        manager->SetAutoConnectShower(
            [](TConnectionManager& m) { TAutoConnectAction::ShowAutoConnectForm(m, m.QVTool()); });
    }
    ~TAutoConnectRig()
    {
        manager.reset();
        link->Stop();
        useManual.reset();
        scaled.reset();
    }

    bool IsUsb() const { return Topology != ETopology::PtyWireline && Topology != ETopology::PtyTool; }
    void SetDigestFlags(std::uint32_t flags)
    {
        qvsim::TSimDigest digest;
        digest.serial = cal.serial;
        digest.systemFlags = flags;
        sim.SetDigest(digest);
    }
    // The action as the tool thread runs it; whether the link is up afterwards.
    bool RunAction()
    {
        TAutoConnectAction action(*manager, &recorder.view, &tool);
        return action.Execute();
    }
    std::vector<std::string> Lines() const { return window.Lines(); }
    // The worker's lines: those before the outcome the window adds.
    std::vector<std::string> WorkerLines() const
    {
        auto lines = window.Lines();
        const auto outcome = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line == "SConnection established." || line == "FConnection not established.";
        });
        return {lines.begin(), outcome};
    }
    std::vector<std::uint8_t> HostBytes() const { return link->HostBytes(); }
    ICommunicator& Link() { return manager->GetCommunicator(); }
    std::vector<std::string> QuestionCaptions() const
    {
        std::vector<std::string> captions;
        for (const auto& asked : recorder.dialogs.Asked()) captions.push_back(asked.Caption);
        return captions;
    }

    ETopology Topology;
    THookedClock manual{100000};
    std::unique_ptr<qvp::TClockOverride> useManual;
    std::unique_ptr<TScaledClock> scaled;
    qvp::TFakeD2XXDriver driver;
    qvp::TD2XXDriverOverride useDriver{driver};
    qvsim::TSimTool sim;
    qvsim::TSimModems modems{sim};
    std::unique_ptr<TSimLink> link;
    TTempDir folder;
    std::string data = (folder.Path() / "data").string();
    TCapturedLog software, packets, comm;
    TProgressRecorder recorder;
    TQVTool tool{data};
    TScriptedMainDialogs dialogs;
    std::unique_ptr<TConnectionManager> manager;
    TRecordingLongProgressSink window{recorder.ui};
    TFunctionLongProgressHost host{[this](TLongProgress& operation) {
        EXPECT_EQ(operation.Caption(), "Auto Connect");
        operation.SetSink(&window);
        operation.FormActivate();
        if (WhileShown) WhileShown(operation);
        operation.SetSink(nullptr);
    }};
    const qvsim::TSynthCalibration cal = qvsim::ExampleToolCalibration();
    // Runs on the user-interface thread after the window's first run ended,
    // while the window is still shown.
    std::function<void(TLongProgress&)> WhileShown;
};
