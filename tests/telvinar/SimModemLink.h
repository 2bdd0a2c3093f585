#pragma once
// The simulated modems (and the tool behind them) on the fake USB wireline
// interface, the manual clock past the escape guard, a fake user-interface
// thread with scripted dialogs, and a progress view whose lines are recorded
// with their kind: "M text" marquee, "F text" finish, "P<n> text" position n
// (a start line is P0).
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CapturedLog.h"
#include "Connections/ActiveConnection.h"
#include "Connections/ConnectionState.h"
#include "Connections/ModemCommunicator.h"
#include "FakeUiThread.h"
#include "ProgressLineRecorder.h"
#include "ScriptedDialogs.h"
#include "SimModemsOverUsb.h"
#include "SimD2XXDevice.h"
#include "SimModems.h"
#include "SimTool.h"
#include "TempDir.h"
#include "ViewFramework/ProgressView.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"

class SimModemLink : public TSimModemsOverUsb {
protected:
    TFakeUiThread ui;
    TScriptedDialogs dialogs;
    qvp::TUiServicesScope services{&ui, &dialogs};
    TProgressView view;
    std::shared_ptr<TProgressLineRecorder> recorder = std::make_shared<TProgressLineRecorder>();
    TTempDir dir;

    void SetUp() override
    {
        view.RegisterView("modem", recorder, std::static_pointer_cast<qvp::ILabelSink>(recorder));
        TSimModemsOverUsb::SetUp();
        clock.Advance(3000);
        usb->ClearHostBytes();
    }

    const std::vector<std::string>& Lines() { return recorder->lines; }
};
