#pragma once
// The program's link to a simulated endpoint (the tool, or the wireline
// modems in front of it), over a pseudo-terminal or the fake USB device:
// the block every end-to-end protocol test starts with. Header only:
// tests/support does not link the simulator; the test programs that
// include this do.
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Connections/ActiveConnection.h"
#include "core/Connections/ConnectionState.h"
#include "platform/Clock.h"
#include "tests/sim/lib/SimD2XXDevice.h"
#include "tests/sim/lib/SimOutput.h"
#include "tests/sim/lib/SimPtyServer.h"
#include "tests/sim/lib/SimTool.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/FakeD2XXDriver.h"
#include "tests/support/ScaledClock.h"

enum class ELink { Pty, Usb };
inline void PrintTo(ELink link, std::ostream* out) { *out << (link == ELink::Pty ? "pty" : "usb"); }
inline std::string LinkName(const ::testing::TestParamInfo<ELink>& info)
{
    return info.param == ELink::Pty ? "Pty" : "Usb";
}

// The simulated tool as the fake USB driver lists it.
inline qvp::TFakeD2XXDevice SimToolUsbDevice() { return {0, "TL0001", "KRV 4KZDGyro"}; }

// The clock of a link's tests: the manual clock over USB (exact waits), a
// scaled clock over a pseudo-terminal, whose bytes take real time (the
// simulator's pseudo-terminal holds it while it has an answer to give).
class TLinkClock {
public:
    explicit TLinkClock(ELink link)
    {
        if (link == ELink::Usb) useManual_ = std::make_unique<qvp::TClockOverride>(manual_);
        else scaled_ = std::make_unique<TScaledClock>(0.1);
    }
    ~TLinkClock()
    {
        useManual_.reset();
        scaled_.reset();
    }
    TLinkClock(const TLinkClock&) = delete;
    TLinkClock& operator=(const TLinkClock&) = delete;

    // The scale over a pseudo-terminal (nothing over USB).
    void SetScale(double scale)
    {
        if (scaled_) scaled_->SetScale(scale);
    }

private:
    qvp::TManualClock manual_;
    std::unique_ptr<qvp::TClockOverride> useManual_;
    std::unique_ptr<TScaledClock> scaled_;
};

// `endpoint` served on a pseudo-terminal, or plugged into the fake USB
// driver as a device, from construction on. The endpoint (and the driver)
// outlive it; a clock override or scale is set before it.
class TSimLink {
public:
    // On a pseudo-terminal.
    explicit TSimLink(qvsim::ISimEndpoint& endpoint)
    {
        pty = std::make_unique<qvsim::TSimPtyServer>(endpoint);
        pty->Start();
    }
    TSimLink(ELink link, qvsim::ISimEndpoint& endpoint, qvp::TFakeD2XXDriver& driver,
             const qvp::TFakeD2XXDevice& device = SimToolUsbDevice())
    {
        if (link == ELink::Pty) {
            pty = std::make_unique<qvsim::TSimPtyServer>(endpoint);
            pty->Start();
        } else {
            usb = std::make_unique<qvsim::TSimD2XXDevice>(driver, endpoint, device);
        }
    }

    // The serial port to choose, or "" for the USB device, which the program finds by itself.
    std::string PortName() const { return pty ? pty->SlavePath() : std::string(); }
    // Every byte the program wrote, in order.
    std::vector<std::uint8_t> HostBytes() const { return pty ? pty->HostBytes() : usb->HostBytes(); }
    // Bytes the program wrote that the pseudo-terminal's server has not read yet
    // (never over USB, whose device takes them in the write).
    bool InFlight() const { return pty && pty->InFlight(); }
    // Forgets the bytes so far: HostBytes starts over.
    void ClearHostBytes()
    {
        if (pty) pty->ClearHostBytes();
        else usb->ClearHostBytes();
    }
    // Opens `active` on this link.
    ::testing::AssertionResult Connect(TActiveConnection& active) const
    {
        if (pty) active.UseSerialPort(pty->SlavePath());
        if (active.bConnect()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no connection over the " << (pty ? "pseudo-terminal" : "USB device");
    }
    // The pseudo-terminal serves no more (the USB device stays plugged in).
    void Stop()
    {
        if (pty) pty->Stop();
    }

    std::unique_ptr<qvsim::TSimPtyServer> pty;
    std::unique_ptr<qvsim::TSimD2XXDevice> usb;
};

// A test run over each link: the simulated tool `sim` behind the program's
// active connection, DIRECT. The tool is set up first, then ConnectDirect;
// DisconnectChecked ends the link and checks that every byte the program
// sent was framed as the tool expects.
class SimToolOverLink : public ::testing::TestWithParam<ELink> {
protected:
    qvp::TFakeD2XXDriver driver;
    qvp::TD2XXDriverOverride useDriver{driver};
    qvsim::TSimTool sim;
    std::unique_ptr<TSimLink> served;
    TCapturedLog comm, software;
    std::unique_ptr<TActiveConnection> active;

    void ConnectDirect()
    {
        active = std::make_unique<TActiveConnection>(comm, software);
        served = std::make_unique<TSimLink>(GetParam(), sim, driver);
        ASSERT_TRUE(served->Connect(*active));
        active->ConnectionState().SetDirect();
    }
    void DisconnectChecked()
    {
        EXPECT_TRUE(sim.FramingErrors().empty()) << sim.FramingErrors().front();
        if (active) active->bDisconnect();
        if (served) served->Stop();
    }

    ICommunicator& Link() { return active->GetCommunicator(); }
    std::vector<std::uint8_t> HostBytes() const { return served->HostBytes(); }
};
