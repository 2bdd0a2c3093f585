#pragma once
// What the long operations' end-to-end tests share: the program's link to
// the simulated tool over a pseudo-terminal (scaled clock) or the fake USB
// device (manual clock), a fake user-interface thread with scripted
// answers, settings with a survey name in a temporary data folder, the tool
// object, and a recording window.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Settings/OptionSettings.h"
#include "core/Settings/SettingsManager.h"
#include "core/Tool/QVTool.h"
#include "platform/UiServices.h"
#include "tests/sim/SyntheticStation.h"
#include "tests/sim/lib/SimTool.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/FakeUiThread.h"
#include "tests/support/RecordingLongProgressSink.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/SimLink.h"
#include "tests/support/TempDir.h"

inline std::size_t Count(const std::vector<std::string>& lines, const std::string& line)
{
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

class OperationOverLink : public SimToolOverLink {
protected:
    std::unique_ptr<TLinkClock> clock;
    TCapturedLog packets;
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
        clock = std::make_unique<TLinkClock>(GetParam());
        sim.SetCalibrationRecord(cal.RecordBytes());
        qvsim::TSimDigest digest;
        digest.serial = cal.serial;
        sim.SetDigest(digest);
        ASSERT_NO_FATAL_FAILURE(ConnectDirect());
        Link().SetReadAscii();
        settings.GetOptionSettings().SetSurveyDataDirectory((folder.Path() / "surveys").string());
        ASSERT_TRUE(settings.GetOptionSettings().SetSurveyName("North Pad 7"));
    }
    void TearDown() override
    {
        EXPECT_EQ(user.UnusedAnswers(), 0u);
        EXPECT_TRUE(window.AllOnUiThread());
        DisconnectChecked();
        clock.reset();
    }

    std::vector<std::string> Lines() const { return window.Lines(); }
    bool Shown(const std::string& line) const { return Count(window.Lines(), line) > 0; }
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
            // A line wanted twice must have been shown twice.
            if (at != lines.end()) ++at;
        }
    }
};
