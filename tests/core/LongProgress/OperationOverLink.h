#pragma once
// What the long operations' end-to-end tests share: the program's link to
// the simulated tool over a pseudo-terminal (scaled clock) or the fake USB
// device (manual clock), a fake user-interface thread with scripted
// answers, settings with a survey name in a temporary data folder, the tool
// object, and a recording window.
#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CapturedLog.h"
#include "Connections/ActiveConnection.h"
#include "Connections/ConnectionState.h"
#include "FakeD2XXDriver.h"
#include "FakeUiThread.h"
#include "RecordingLongProgressSink.h"
#include "ScriptedDialogs.h"
#include "Settings/OptionSettings.h"
#include "Settings/SettingsManager.h"
#include "SimD2XXDevice.h"
#include "SimPtyServer.h"
#include "SimTool.h"
#include "SyntheticStation.h"
#include "TempDir.h"
#include "Tool/QVTool.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"

enum class ELink { Pty, Usb };
inline void PrintTo(ELink link, std::ostream* out) { *out << (link == ELink::Pty ? "pty" : "usb"); }
inline std::string LinkName(const ::testing::TestParamInfo<ELink>& info)
{
    return info.param == ELink::Pty ? "Pty" : "Usb";
}

inline std::size_t Count(const std::vector<std::string>& lines, const std::string& line)
{
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

class OperationOverLink : public ::testing::TestWithParam<ELink> {
protected:
    qvp::TManualClock manual;
    std::unique_ptr<qvp::TClockOverride> useManual;
    qvp::TFakeD2XXDriver driver;
    qvp::TD2XXDriverOverride useDriver{driver};
    qvsim::TSimTool sim;
    std::unique_ptr<qvsim::TSimPtyServer> pty;
    std::unique_ptr<qvsim::TSimD2XXDevice> usb;
    TCapturedLog comm, software, packets;
    std::unique_ptr<TActiveConnection> active;
    TTempDir folder;
    TFakeUiThread ui;
    TScriptedDialogs user;
    qvp::TUiServicesScope services{&ui, &user};
    TSettingsManager settings{folder.Path().string()};
    TQVTool tool{(folder.Path() / "data").string()};
    const qvsim::TSynthCalibration cal = qvsim::ExampleToolCalibration();
    TRecordingLongProgressSink window{ui};

    void SetUp() override
    {
        // Over USB every wait is exact on the manual clock; a pty's bytes take real time.
        if (GetParam() == ELink::Usb) useManual = std::make_unique<qvp::TClockOverride>(manual);
        else qvp::SteadyClock().SetScale(0.1);
        sim.SetCalibrationRecord(cal.RecordBytes());
        qvsim::TSimDigest digest;
        digest.serial = cal.serial;
        sim.SetDigest(digest);
        active = std::make_unique<TActiveConnection>(comm, software);
        if (GetParam() == ELink::Pty) {
            pty = std::make_unique<qvsim::TSimPtyServer>(sim);
            pty->Start();
            active->UseSerialPort(pty->SlavePath());
        } else {
            usb = std::make_unique<qvsim::TSimD2XXDevice>(driver, sim, qvp::TFakeD2XXDevice{0, "TL0001", "KRV 4KZDGyro"});
        }
        ASSERT_TRUE(active->bConnect());
        active->ConnectionState().SetDirect();
        Link().SetReadAscii();
        settings.GetOptionSettings().SetSurveyDataDirectory((folder.Path() / "surveys").string());
        ASSERT_TRUE(settings.GetOptionSettings().SetSurveyName("North Pad 7"));
    }
    void TearDown() override
    {
        EXPECT_TRUE(sim.FramingErrors().empty()) << sim.FramingErrors().front();
        EXPECT_EQ(user.UnusedAnswers(), 0u);
        EXPECT_TRUE(window.AllOnUiThread());
        active->bDisconnect();
        if (pty) pty->Stop();
        useManual.reset();
        qvp::SteadyClock().SetScale(1.0);
    }

    ICommunicator& Link() { return active->GetCommunicator(); }
    std::vector<std::string> Lines() const { return window.Lines(); }
    bool Shown(const std::string& line) const { return Count(window.Lines(), line) > 0; }
    std::vector<std::uint8_t> HostBytes() const { return pty ? pty->HostBytes() : usb->HostBytes(); }
    // The packets log's lines, without their line ends.
    std::vector<std::string> PacketsLines()
    {
        std::vector<std::string> lines;
        std::string line;
        for (const char c : packets.Text()) {
            if (c == '\r') continue;
            if (c != '\n') {
                line += c;
                continue;
            }
            lines.push_back(line);
            line.clear();
        }
        return lines;
    }
    // These lines were shown, in this order, among others.
    void ExpectLinesInOrder(const std::vector<std::string>& wanted) const
    {
        const auto lines = Lines();
        auto at = lines.begin();
        for (const auto& line : wanted) {
            at = std::find(at, lines.end(), line);
            EXPECT_NE(at, lines.end()) << line;
        }
    }
};
