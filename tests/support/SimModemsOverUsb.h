#pragma once
// The simulated modems (and the tool behind them) on the fake USB wireline
// interface, on a manual clock. Header only: tests/support does not link the
// simulator; the test programs that include this do.
#include <memory>

#include <gtest/gtest.h>

#include "CapturedLog.h"
#include "Connections/ActiveConnection.h"
#include "Connections/ConnectionState.h"
#include "Connections/ModemCommunicator.h"
#include "FakeD2XXDriver.h"
#include "SimD2XXDevice.h"
#include "SimModems.h"
#include "SimTool.h"
#include "platform/Clock.h"

class TSimModemsOverUsb : public ::testing::Test {
protected:
    qvp::TManualClock clock{100000};
    qvp::TClockOverride useClock{clock};
    qvp::TFakeD2XXDriver driver;
    qvp::TD2XXDriverOverride useDriver{driver};
    qvsim::TSimTool tool;
    qvsim::TSimModems modems{tool};
    std::unique_ptr<qvsim::TSimD2XXDevice> usb;
    TCapturedLog software;
    TCapturedLog comm;
    std::unique_ptr<TActiveConnection> active;

    void SetUp() override { Plug(modems); }

    // Puts `endpoint` behind the wireline interface and connects to it.
    void Plug(qvsim::ISimEndpoint& endpoint)
    {
        active.reset();
        usb.reset();
        usb = std::make_unique<qvsim::TSimD2XXDevice>(driver, endpoint,
                                                      qvp::TFakeD2XXDevice{0, "WL0001", "KRV Wireline Interface R1"});
        active = std::make_unique<TActiveConnection>(comm, software);
        ASSERT_TRUE(active->bConnect());
    }

    ICommunicator& Comm() { return active->GetCommunicator(); }
    TConnectionState& State() { return active->ConnectionState(); }
    TModemCommunicator& Modem() { return State().ModemCommunicator(); }
};
