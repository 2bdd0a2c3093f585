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

#include "core/Connections/ActiveConnection.h"
#include "core/Connections/ConnectionState.h"
#include "core/Connections/ModemCommunicator.h"
#include "core/ViewFramework/ProgressView.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"
#include "tests/sim/lib/SimD2XXDevice.h"
#include "tests/sim/lib/SimModems.h"
#include "tests/sim/lib/SimTool.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/FakeUiThread.h"
#include "tests/support/ProgressLineRecorder.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/SimModemsOverUsb.h"
#include "tests/support/TempDir.h"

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
