// The survey start menu, the system information and the measurement settings
// end to end: the program's link, over a pseudo-terminal and over the fake
// USB device, to the simulated tool; the clock runs scaled.
#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/Commands/QV2DException.h"
#include "core/Commands/ToolDialogue.h"
#include "core/QVCommunicators/QVSystemUpdate.h"
#include "core/QVCommunicators/QVTerminalComm.h"
#include "core/QVCommunicators/SettingsUpdater.h"
#include "core/Settings/MeasurementSettings.h"
#include "core/Settings/OptionSettings.h"
#include "core/Settings/SettingsManager.h"
#include "core/Settings/SurveySettings.h"
#include "core/Settings/TestingSettings.h"
#include "core/ToolState/QVToolInfo.h"
#include "platform/Clock.h"
#include "tests/sim/lib/SimD2XXDevice.h"
#include "tests/sim/lib/SimTool.h"
#include "tests/support/FakeD2XXDriver.h"
#include "tests/support/ScaledClock.h"
#include "tests/support/SimLink.h"
#include "tests/support/StartMenuTexts.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/WireBytes.h"

namespace {

using TBytes = std::vector<std::uint8_t>;

// The characters as they are, for what goes out unframed; Oc gives the framed form.
TBytes Raw(const std::string& text) { return TBytes(text.begin(), text.end()); }

// An empty needle counts as found in any haystack that isn't empty, so callers should pass real
// bytes.
bool HasBytes(const TBytes& haystack, const TBytes& needle)
{
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

// The link's three switches taken together, so that one comparison shows whether a routine put
// them back.
struct TModes {
    bool onesComplement, prefixed, readAscii;
    bool operator==(const TModes&) const = default;
};

// Runs the program's link against a simulated tool, once per kind of link. SetUp connects and sets
// a survey name; tests then either answer the start menu in terminal mode or call Surveying first
// and send settings. Bytes on the wire, commands the tool recorded and the values it holds are the
// three views used for checking.
class ToolLink : public SimToolOverLink {
public:  // the fault table's arrangements reach in
    using SimToolOverLink::sim;
    // Must stay above settings: members are initialized in the order of declaration, and settings
    // takes its path from this folder.
    TTempDir folder;
    TSettingsManager settings{folder.Path().string()};
    std::unique_ptr<TScaledClock> fast;

    void SetUp() override
    {
        // In place before connecting and dropped after disconnecting, so both run at the scaled
        // speed.
        fast = std::make_unique<TScaledClock>(0.2);
        // An assertion that fails inside ConnectDirect returns from that function alone; the
        // wrapper makes SetUp stop too.
        ASSERT_NO_FATAL_FAILURE(ConnectDirect());
        ASSERT_TRUE(settings.GetOptionSettings().SetSurveyName("North Pad 7"));
    }
    void TearDown() override
    {
        DisconnectChecked();
        fast.reset();
    }

    // The pty server reads on its own thread: what was sent, once it is all there.
    TBytes HostBytesAtLeast(std::size_t count) const
    {
        // The result of the wait is ignored on purpose of comparison: if too few bytes come, the
        // caller's check fails and shows what did arrive.
        WaitUntil([&] { return HostBytes().size() >= count; });
        return HostBytes();
    }
    TModes Modes()
    {
        return {Link().Modes().IsOnesComplement(), Link().Modes().IsPrefixed(), Link().IsReadAscii()};
    }
    std::vector<std::string> MenuTexts() { return StartMenuTexts(settings); }
    // The tool in survey mode, the link reading binary packets.
    void Surveying()
    {
        sim.SetTerminalMode(false);
        Link().SetReadBinary();
    }
    // Picks the commands taken in survey mode and strips the seven characters of "survey ", so
    // "survey b" becomes "b". The order is kept.
    std::vector<std::string> SurveyCommands() const
    {
        std::vector<std::string> survey;
        for (const auto& c : sim.Commands())
            if (c.rfind("survey ", 0) == 0) survey.push_back(c.substr(7));
        return survey;
    }
};

// Passes the host's bytes on to the tool; once `trigger` has gone by, the
// host's next write fails: a command that cannot be sent at a chosen point.
class TFailNextWriteAfter : public qvsim::ISimEndpoint {
public:
    // Holds the endpoint and the driver by reference, so both must outlive this object.
    TFailNextWriteAfter(qvsim::ISimEndpoint& inner, qvp::TFakeD2XXDriver& driver, TBytes trigger)
        : inner_(inner), driver_(driver), trigger_(std::move(trigger))
    {
    }
    void Feed(const std::uint8_t* bytes, std::size_t count) override
    {
        // The tool gets the bytes before the search, so the trigger itself still reaches it and
        // the write after it is the one that fails.
        inner_.Feed(bytes, count);
        // Collected over calls, so a trigger split between two writes is still found.
        seen_.insert(seen_.end(), bytes, bytes + count);
        // Arms once. The trigger stays in seen_, so without the flag each later call would set up
        // another failure.
        if (!armed_ && HasBytes(seen_, trigger_)) {
            armed_ = true;
            driver_.FailCall(qvp::TD2XXCall::Write, qvp::TD2XXStatus::IoError, 1);
        }
    }
    void Poll() override { inner_.Poll(); }
    qvsim::TSimOutput& Output() override { return inner_.Output(); }

private:
    qvsim::ISimEndpoint& inner_;
    qvp::TFakeD2XXDriver& driver_;
    TBytes trigger_;
    TBytes seen_;
    bool armed_ = false;
};

INSTANTIATE_TEST_SUITE_P(Links, ToolLink, ::testing::Values(ELink::Pty, ELink::Usb), LinkName);

}  // namespace

TEST_P(ToolLink, TheStartMenuIsAnsweredFromTheSettingsUntilItEnds)
{
    const TModes before = Modes();
    // Both switches must be on at the start, or finding them unchanged later would say little
    // about the name, which is sent raw in between.
    ASSERT_TRUE(before.onesComplement && before.prefixed);
    ASSERT_TRUE(SendSurveyStartCommand(Link(), true));
    // 0x01 as a terminal command: prefix '0', each byte behind its complement.
    const TBytes start = HostBytesAtLeast(4);
    EXPECT_EQ(start, (TBytes{0xCF, '0', 0xFE, 0x01}));

    int answered = 0;
    // AnswerSurveyPrompt gives false when the menu has ended. The limit of 20 keeps the test
    // finite if that never happens.
    while (answered < 20 && AnswerSurveyPrompt(Link(), settings)) {
        ++answered;
        EXPECT_EQ(Modes(), before) << "after prompt " << answered;
    }
    EXPECT_EQ(answered, 14);
    EXPECT_EQ(sim.SurveyMenuValues(), MenuTexts());
    // The name is padded with blanks to 32 characters: 11 of its own and 21 added.
    EXPECT_EQ(sim.SurveyMenuValues().front(), "North Pad 7" + std::string(21, ' '));
    EXPECT_EQ(Modes(), before);
    EXPECT_FALSE(sim.IsTerminalMode()) << "the tool went on to survey";

    // On the wire: the name raw, every other value framed.
    const std::vector<std::string> texts = MenuTexts();
    // Rebuilds the whole transcript from the start command and the menu values, so an extra or
    // missing byte anywhere shows up.
    TBytes expected = start;
    const TBytes name = Raw(texts.front());
    expected.insert(expected.end(), name.begin(), name.end());
    for (std::size_t i = 1; i < texts.size(); ++i) {
        const TBytes framed = Oc(texts[i]);
        expected.insert(expected.end(), framed.begin(), framed.end());
    }
    EXPECT_EQ(HostBytesAtLeast(expected.size()), expected);
}

TEST_P(ToolLink, TheStartByteOfAMemorySurveyIsU)
{
    ASSERT_TRUE(SendSurveyStartCommand(Link(), false));
    // The bytes before '0' and 'U' are their complements: 0x30 gives 0xCF and 0x55 gives 0xAA.
    EXPECT_EQ(HostBytesAtLeast(4), (TBytes{0xCF, '0', 0xAA, 'U'}));
    // On a pty the bytes are taken in on another thread, so the tool's record may lag behind the
    // wire.
    EXPECT_TRUE(WaitUntil([&] { return !sim.Commands().empty() && sim.Commands().back() == "terminal U"; }));
}

TEST_P(ToolLink, FaultsInTheMenuRestoreTheModesAndSendNothingMore)
{
    // One way for the menu to go wrong, with the exception text, the call that throws and what
    // that call had already sent. The arrangement may be empty; the failing write is set up inside
    // the loop instead.
    struct TCase {
        const char* name;
        std::function<void(ToolLink&)> arrange;
        std::string message;
        int failingPrompt;      // 1-based call that throws
        std::string sentThere;  // the framed value that went out in that call, "" for none
    };
    // The fourth prompt asks for the flip count. Its value goes out before the echo comes back
    // short, so it is expected on the wire although the call fails.
    const std::string flips = settings.FlipCountText();
    const std::vector<TCase> cases = {
        {"prompt 15", [](ToolLink& t) { t.sim.ReplacePrompt(3, "?[015]"); }, "Unexpected Prompt Received", 3, ""},
        {"short echo", [](ToolLink& t) { t.sim.ShortEchoAtPrompt(4); }, "Did Not Receive Response", 4, flips},
        {"empty name", [](ToolLink& t) { ASSERT_TRUE(t.settings.GetOptionSettings().SetSurveyName("")); },
         "Survey Name Refused: Please set a survey name", 1, ""},
        {"closed link", nullptr, "Could Not Send: " + std::string("North Pad 7") + std::string(21, ' '), 1, ""},
    };
    // Snapshots of callers further out: a second restore would take one of them.
    Link().SaveModes();
    Link().SaveModes();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim.ClearFaults();
        // Set anew for each case, because the empty-name case changes the shared settings.
        ASSERT_TRUE(settings.GetOptionSettings().SetSurveyName("North Pad 7"));
        if (c.arrange) c.arrange(*this);
        const TModes before = Modes();
        const std::size_t snapshots = Link().Modes().SnapshotDepth();
        const std::size_t startAt = HostBytes().size();
        ASSERT_TRUE(SendSurveyStartCommand(Link(), true));
        // Waits for the four bytes of the start command; arriving late, they would be counted as
        // sent by the first prompt's answer.
        HostBytesAtLeast(startAt + 4);
        std::string message;
        // Declared outside the try block so that it still tells, after the exception, which call
        // threw.
        int call = 0;
        std::size_t sentBefore = 0;
        try {
            for (call = 1; call <= 20; ++call) {
                // Taken again before each call, so after an exception it marks where the failing
                // call's bytes begin.
                sentBefore = HostBytes().size();
                if (c.message.rfind("Could Not Send", 0) == 0) {
                    if (GetParam() == ELink::Pty) break;
                    // The write fails on the first call, so the padded name appears in the message
                    // and nothing reaches the wire.
                    driver.FailCall(qvp::TD2XXCall::Write, qvp::TD2XXStatus::IoError, 1);
                }
                if (!AnswerSurveyPrompt(Link(), settings)) break;
            }
        } catch (const EQVCommException& e) {
            message = e.Message();
        }
        // This also skips the power cycle at the end of the loop, so a case added after this one
        // would find the tool still in the menu.
        if (c.message.rfind("Could Not Send", 0) == 0 && GetParam() == ELink::Pty) continue;  // no write fault on a pty
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(call, c.failingPrompt);
        EXPECT_EQ(Modes(), before);
        // Two outer snapshots lie on the stack. A routine that restored twice would take one of
        // them, and the depth would drop by one.
        EXPECT_EQ(Link().Modes().SnapshotDepth(), snapshots) << "restored once, not twice";
        const TBytes wire = HostBytes();
        EXPECT_EQ(TBytes(wire.begin() + static_cast<std::ptrdiff_t>(sentBefore), wire.end()), Oc(c.sentThere));
        // A fresh tool for the next case (the menu may wait for a name).
        sim.PowerOff();
        sim.PowerOn();
        // Makes sure the restarted tool answers in terminal mode before the next case begins.
        EXPECT_TRUE(CheckOkPrompt(Link()));
    }
}

TEST(SurveyName, OnlyASetAndSafeNameGoesToTheTool)
{
    struct TCase {
        std::string name;
        bool refused;
    };
    // Refused are an empty name, one starting with "../" or "!", one with an escape character and
    // one of 33 characters; 32 is the longest length accepted here.
    const std::vector<TCase> cases = {{"", true},         {"../escape", true},  {"!leave", true},
                                      {"a\x1b[0m", true}, {std::string(33, 'x'), true}, {"Pad 7 (run 2)", false},
                                      {std::string(32, 'x'), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty result means the name is accepted; otherwise it is the message that the menu's
        // exception carries.
        const std::string refusal = SurveyNameRefusal(c.name);
        EXPECT_EQ(!refusal.empty(), c.refused);
        if (c.refused) {
            EXPECT_EQ(refusal.rfind("Survey Name Refused: ", 0), 0u) << refusal;
        }
    }
}

TEST_P(ToolLink, SystemInformationReachesTheToolRecordOnlyWhenItCame)
{
    TQVToolInfo tool;
    Link().SetReadAscii();
    sim.SetSilent(true);
    TQVSystemUpdate update;
    EXPECT_FALSE(update.UpdateToolInfo(Link(), tool, 1));
    EXPECT_FALSE(tool.IsInfoValid());
    // The record's text before any information came, kept to tell a real update from an unchanged
    // record.
    const std::string unset = tool.GetSystemInfoText();

    sim.SetSilent(false);
    // Clears what the failed request may have left on the receiving side, so the next answer is
    // read from its start.
    Link().bDrainRx();
    ASSERT_TRUE(update.UpdateToolInfo(Link(), tool, 2));
    EXPECT_NE(tool.GetSystemInfoText(), unset);
    // The record gives text and the update object numbers, so the numbers are formatted alike,
    // unit included. The temperature further down comes without a unit.
    EXPECT_EQ(tool.GetSystemVoltageText(3), fmt::format("{:.3f} V", update.GetSystemVoltage()));
    EXPECT_EQ(tool.GetExternalVoltageText(3), fmt::format("{:.3f} V", update.GetExternalVoltage()));
    EXPECT_EQ(tool.GetBatteryVoltageText(3), fmt::format("{:.3f} V", update.GetBatteryVoltage()));
    EXPECT_EQ(tool.GetToolCurrentText(3), fmt::format("{:.3f} mA", update.GetToolCurrent()));
    EXPECT_EQ(tool.GetTemperatureText(true, 2), fmt::format("{:.2f}", update.GetToolTemperature()));

    // A later failure keeps what the record holds.
    const std::string held = tool.GetSystemInfoText();
    sim.SetSilent(true);
    EXPECT_FALSE(update.UpdateToolInfo(Link(), tool, 1));
    EXPECT_EQ(tool.GetSystemInfoText(), held);
}

TEST_P(ToolLink, SurveySettingsGoOutInOrderAndTheToolHoldsThem)
{
    Surveying();
    TSettingsUpdater updater;
    ASSERT_TRUE(updater.SendSurveySettings(Link(), settings));
    EXPECT_TRUE(settings.ToolSettingsUpToDate());
    // The four "b" are the bin counts 0, 1, 2 and 6. The order is part of the check.
    EXPECT_EQ(SurveyCommands(), (std::vector<std::string>{"s", "b", "b", "b", "b", "l", "c", "p", "X", "e"}));
    const TBytes wire = HostBytes();
    EXPECT_TRUE(HasBytes(wire, Oc("1s" + settings.GetFilterCodeText())));
    // The bin's digit is followed by the count in four places, filled with zeros: a count of 12
    // for bin 0 goes out as "1b00012".
    for (const auto& bin : {fmt::format("1b0{:04}", settings.GetBin0Count()),
                            fmt::format("1b1{:04}", settings.GetBin1Count()),
                            fmt::format("1b2{:04}", settings.GetBin2Count()),
                            fmt::format("1b6{:04}", settings.GetOptimalBin())})
        EXPECT_TRUE(HasBytes(wire, Oc(bin))) << bin;
    EXPECT_TRUE(HasBytes(wire, Oc("1c" + settings.FlipCountText())));
    const auto held = sim.SurveySettings();
    EXPECT_EQ(held.flipCount, settings.GetFlipCount());
    // The program's copy of the tool's settings must agree with the simulated tool, whose own
    // value is checked just above.
    EXPECT_EQ(settings.GetToolMeasurementSettings().GetFlipCount(), settings.GetFlipCount());
    // Surveying put the link in binary reading, and the update has to leave it that way.
    EXPECT_FALSE(Link().IsReadAscii());
}

TEST_P(ToolLink, ExpertSwitchesAndTheFlipPlaneOverrideCountAsSent)
{
    Surveying();
    TTestingSettings& expert = settings.GetTestingSettings();
    // Flip plane overridden (and the expert's plane differs), both debug switches on.
    expert.Set(false, false, false, true, false, false, false, true, false, true, "000", false, "3", true, "");
    auto& expertMeasurement = expert.GetSurveySettings().GetMeasurementSettings();
    // Chooses the plane opposite to the one in the settings, so the override makes a real
    // difference.
    ASSERT_TRUE(expertMeasurement.SetFlipPlane(settings.IsFlipPlaneOptimal() ? 0 : 1));
    // Confirms that the override is in force; without it the test would pass without having tried
    // anything.
    ASSERT_TRUE(expert.OverrideFlipPlane());
    TSettingsUpdater updater;
    EXPECT_TRUE(updater.SendSurveySettings(Link(), settings));
    EXPECT_TRUE(settings.ToolSettingsUpToDate());
    EXPECT_TRUE(settings.ToolGyroDebug);
    EXPECT_TRUE(settings.ToolMotionDetection);
    const auto survey = SurveyCommands();
    EXPECT_NE(std::find(survey.begin(), survey.end(), "d"), survey.end());
    EXPECT_NE(std::find(survey.begin(), survey.end(), "D"), survey.end());
}

TEST_P(ToolLink, AZeroBinCountIsNotSent)
{
    Surveying();
    auto& measurement = settings.GetSurveySettings().GetMeasurementSettings();
    // Keeps the other counts as they are and sets bin 2 alone to zero.
    ASSERT_TRUE(measurement.SetBinCounts(measurement.GetBin0Count(), measurement.GetBin1Count(), 0,
                                         measurement.GetOptimalBin()));
    qvsim::TSimSurveySettings held = sim.SurveySettings();
    // The tool is made to hold zero already. Nothing is sent for this bin, so a different count
    // there would show up as a mismatch in the read-back.
    held.binCounts[2] = 0;
    sim.SetSurveySettings(held);
    TSettingsUpdater updater;
    EXPECT_TRUE(updater.SendSurveySettings(Link(), settings));
    const auto survey = SurveyCommands();
    // Bins 0, 1 and 6 remain, one command each.
    EXPECT_EQ(std::count(survey.begin(), survey.end(), "b"), 3);
    // The start of the command is enough to search for, as it would match whatever count followed.
    EXPECT_FALSE(HasBytes(HostBytes(), Oc("1b2")));
}

TEST_P(ToolLink, WhatTheToolDidNotTakeShowsInTheReadBack)
{
    Surveying();
    TMeasurementSettings& toolHeld = settings.GetToolMeasurementSettings();
    const std::uint16_t flips = settings.GetFlipCount();

    // The flip count echoed but not applied: the read-back differs.
    qvsim::TSimSurveySettings held = sim.SurveySettings();
    // Three more than wanted, and the tool ignores the command that would correct it, so the
    // difference survives until the read-back.
    held.flipCount = static_cast<std::int16_t>(flips + 3);
    sim.SetSurveySettings(held);
    sim.IgnoreSettingsCommand('c');
    TSettingsUpdater updater;
    EXPECT_FALSE(updater.SendSurveySettings(Link(), settings));
    EXPECT_EQ(toolHeld.GetFlipCount(), flips + 3);
    EXPECT_FALSE(settings.ToolSettingsUpToDate());

    // A filter code the program has no index for: the bins are taken, filter and flips kept.
    sim.ClearFaults();
    // The tool keeps filter code 77 because it ignores the command that would replace it; ignoring
    // "b" does the same for the three counts.
    sim.IgnoreSettingsCommand('s');
    held = sim.SurveySettings();
    held.filterCode = 77;
    held.binCounts = {11, 22, 33};
    // The wanted count, so that the flips give no mismatch of their own and the 9 set below would
    // be overwritten if the read-back were stored.
    held.flipCount = static_cast<std::int16_t>(flips);
    sim.SetSurveySettings(held);
    sim.IgnoreSettingsCommand('b');
    ASSERT_TRUE(toolHeld.SetFilter(0));
    toolHeld.SetFlipCount(9);
    EXPECT_FALSE(updater.SendSurveySettings(Link(), settings));
    // The counts were taken over although the update as a whole failed; filter 0 and flip count 9
    // below are the values set before the call.
    EXPECT_EQ(toolHeld.GetBin0Count(), 11);
    EXPECT_EQ(toolHeld.GetBin1Count(), 22);
    EXPECT_EQ(toolHeld.GetBin2Count(), 33);
    EXPECT_EQ(toolHeld.GetFilter(), 0);
    EXPECT_EQ(toolHeld.GetFlipCount(), 9);
}

TEST_P(ToolLink, TheFirstFailingCommandEndsTheUpdate)
{
    Surveying();
    sim.SetSilent(true);  // the filter code is never echoed
    TSettingsUpdater updater;
    const auto before = settings.GetToolMeasurementSettings().GetFlipCount();
    EXPECT_FALSE(updater.SendSurveySettings(Link(), settings));
    // The filter command is the first of the update, and without its echo nothing may follow it.
    // The comparison covers the whole transcript.
    EXPECT_EQ(HostBytesAtLeast(6), Oc("1s" + settings.GetFilterCodeText()));
    EXPECT_EQ(settings.GetToolMeasurementSettings().GetFlipCount(), before);
}

TEST_P(ToolLink, ADebugSwitchThatCannotBeSentStillCountsAsSent)
{
    if (GetParam() == ELink::Pty) GTEST_SKIP() << "a failing write needs the fake USB driver";
    // The same tool behind an endpoint that fails the write after the flip count.
    TFailNextWriteAfter failing(sim, driver, Oc("1c" + settings.FlipCountText()));
    // The old link is closed and destroyed before the new one is built. Assigning directly would
    // build the second while the first was still attached to the same driver.
    active->bDisconnect();
    served.reset();
    served = std::make_unique<TSimLink>(ELink::Usb, failing, driver);
    ASSERT_TRUE(served->Connect(*active));
    active->ConnectionState().SetDirect();
    // Called after the new connection is made, since it sets the reading mode of the link now in
    // use.
    Surveying();
    TTestingSettings& expert = settings.GetTestingSettings();
    expert.Set(false, false, false, false, false, false, false, false, false, true, "000", false, "3", true, "");

    TSettingsUpdater updater;
    EXPECT_TRUE(updater.SendSurveySettings(Link(), settings));
    // The flag is set from the attempt, not from an answer: the tool's record below contains no
    // "d".
    EXPECT_TRUE(settings.ToolGyroDebug);
    EXPECT_FALSE(settings.ToolMotionDetection);
    const auto survey = SurveyCommands();
    EXPECT_EQ(std::find(survey.begin(), survey.end(), "d"), survey.end()) << "the switch never reached the tool";
    EXPECT_EQ(survey.back(), "e") << "the update went on";
    served.reset();  // before the endpoint it refers to
}
