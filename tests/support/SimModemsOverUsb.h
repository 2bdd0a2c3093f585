#pragma once
// The simulated modems (and the tool behind them) on the fake USB wireline
// interface, on a manual clock. Header only: tests/support does not link the
// simulator; the test programs that include this do.
#include <memory>

#include <gtest/gtest.h>

#include "core/Connections/ActiveConnection.h"
#include "core/Connections/ConnectionState.h"
#include "core/Connections/ModemCommunicator.h"
#include "platform/Clock.h"
#include "tests/sim/lib/SimD2XXDevice.h"
#include "tests/sim/lib/SimModems.h"
#include "tests/sim/lib/SimTool.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/FakeD2XXDriver.h"

// The doubles alone, for fixtures whose program opens the link itself (the
// modem utility's thread): the manual clock, the fake USB driver, the tool
// and the modems in front of it, and the wireline interface once plugged in.
class TSimModemDoubles {
protected:
    qvp::TManualClock clock{100000};
    qvp::TClockOverride useClock{clock};
    qvp::TFakeD2XXDriver driver;
    qvp::TD2XXDriverOverride useDriver{driver};
    qvsim::TSimTool tool;
    qvsim::TSimModems modems{tool};
    std::unique_ptr<qvsim::TSimD2XXDevice> usb;

    // Puts `endpoint` behind the wireline interface, in place of what was there.
    void PlugUsb(qvsim::ISimEndpoint& endpoint)
    {
        usb.reset();
        usb = std::make_unique<qvsim::TSimD2XXDevice>(driver, endpoint,
                                                      qvp::TFakeD2XXDevice{0, "WL0001", "KRV Wireline Interface R1"});
    }
    // The modems behind it.
    void PlugUsb() { PlugUsb(modems); }
};

// The doubles with the program's active connection opened on them.
class TSimModemsOverUsb : public TSimModemDoubles, public ::testing::Test {
protected:
    TCapturedLog software;
    TCapturedLog comm;
    std::unique_ptr<TActiveConnection> active;

    void SetUp() override { Plug(modems); }

    // Puts `endpoint` behind the wireline interface and connects to it.
    void Plug(qvsim::ISimEndpoint& endpoint)
    {
        active.reset();
        PlugUsb(endpoint);
        active = std::make_unique<TActiveConnection>(comm, software);
        ASSERT_TRUE(active->bConnect());
    }

    ICommunicator& Comm() { return active->GetCommunicator(); }
    TConnectionState& State() { return active->ConnectionState(); }
    TModemCommunicator& Modem() { return State().ModemCommunicator(); }
};
