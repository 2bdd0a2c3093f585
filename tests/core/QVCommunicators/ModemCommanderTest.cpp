// The modem commander end to end against the simulated modems: over the fake
// USB wireline interface on the manual clock, and over a pseudo-terminal on
// the scaled clock.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Connections/ActiveConnection.h"
#include "core/Connections/ModemCommunicator.h"
#include "core/QVCommunicators/ModemCommander.h"
#include "core/ViewFramework/ProgressView.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"
#include "tests/sim/lib/SimD2XXDevice.h"
#include "tests/sim/lib/SimModems.h"
#include "tests/sim/lib/SimTool.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/FakeD2XXDriver.h"
#include "tests/support/FakeUiThread.h"
#include "tests/support/ProgressRecorder.h"
#include "tests/support/ScaledClock.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/SimLink.h"
#include "tests/support/SimModemsOverUsb.h"
#include "tests/support/WaitUntil.h"

namespace {

using TBytes = std::vector<std::uint8_t>;
using TTexts = std::vector<std::string>;

std::string Text(const TBytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Used by the status test alone and again by the reset test, which ends with the same status
// reading.
const TTexts StatusTexts = {"Status command sent.", "Waiting for UH status.", "UH status received.",
                            "Waiting for DH status.", "DH status received."};

// The tests drive the modem routines through Comm() and judge them by three records: the progress
// lines, the bytes the host wrote and the state of the simulated modems. Since the routines
// compare a wish with the last report read, tests of the power settings call ReadReport first.
class ModemCommands : public TSimModemsOverUsb {
protected:
    TProgressRecorder progress;

    // The modems' report read, then a clean slate for the routine under test.
    void ReadReport()
    {
        // A recorder of its own keeps these lines out of progress, which then holds just those of
        // the routine under test.
        TProgressRecorder quiet;
        ASSERT_TRUE(GetModemStatus(Comm(), quiet.view));
        // Removes the bytes of the status request and of any power command sent before it, so
        // later comparisons can name the whole transcript.
        usb->ClearHostBytes();
    }
    // Time of the first write that consists of exactly these bytes, or 0 if there is none. The
    // escape "+++" and the command letter go out as separate writes, so "O" finds the letter even
    // though the transcript reads "+++O".
    std::uint64_t WriteTick(const std::string& bytes) const
    {
        for (const auto& w : usb->HostWrites())
            if (Text(w.Bytes) == bytes) return w.TickMs;
        return 0;
    }
};

}  // namespace

TEST_F(ModemCommands, StatusReadsBothListings)
{
    EXPECT_TRUE(GetModemStatus(Comm(), progress.view));
    EXPECT_EQ(progress.Texts(), StatusTexts);
    EXPECT_EQ(modems.Commands(), "S");
    EXPECT_TRUE(active->ConnectionState().IsModem());
}

TEST_F(ModemCommands, AnUnpoweredToolIsPoweredAndSetToTheLowLevel)
{
    Comm().SetReadAscii();
    // Switched off before the report is read, so the report says off and the routine finds a
    // difference to act on.
    ASSERT_TRUE(Modem().bToolPowerOff(Comm()));
    ReadReport();
    ASSERT_FALSE(Modem().IsToolPowerOn());

    EXPECT_TRUE(UpdateModemPower(Comm(), true, true, progress.view));
    // Each command has its own escape, and power comes before level.
    EXPECT_EQ(Text(usb->HostBytes()), "+++O+++g");
    EXPECT_EQ(progress.Texts(), (TTexts{"Validating modem power settings.", "Turning on power to tool.",
                                        "Waiting for power setting to update.", "Waiting: 2 seconds.",
                                        "Waiting: 1 second.", "Modem power to tool updated.",
                                        "Updating power level to tool.", "Power settings updated."}));
    // The countdown's three seconds lie between the two commands.
    const std::uint64_t on = WriteTick("O");
    const std::uint64_t level = WriteTick("g");
    // Zero stands for a write that was not found, so this must hold before the difference means
    // anything.
    ASSERT_GT(on, 0u);
    EXPECT_GE(level - on, 3000u);
    // The modems' own state and the tool's supply are checked as well, because the text and bytes
    // show just what was attempted.
    EXPECT_TRUE(modems.IsToolPowerOn());
    EXPECT_TRUE(modems.IsLowPowerLevel());
    EXPECT_TRUE(tool.IsPowered());
}

// When the report already matches, nothing may go to the modem. The third case shows that a wish
// for the low level has no effect while power is off and is to stay off.
TEST_F(ModemCommands, AWishEqualToTheReportSendsNoModemCommand)
{
    struct TCase {
        const char* name;
        bool reportOn;
        bool wishOn;
        bool wishLow;
    };
    for (const TCase& c : {TCase{"on at 26.5 V", true, true, false}, TCase{"off", false, false, false},
                           TCase{"off, level wished low", false, false, true}}) {
        SCOPED_TRACE(c.name);
        Comm().SetReadAscii();
        // The cases share one fixture and expect to start with power on; the matching block at the
        // end of the loop switches it on again for the next case.
        if (!c.reportOn) {
            ASSERT_TRUE(Modem().bToolPowerOff(Comm()));
        }
        ReadReport();
        TProgressRecorder recorder;
        EXPECT_TRUE(UpdateModemPower(Comm(), c.wishOn, c.wishLow, recorder.view));
        EXPECT_EQ(recorder.Texts(), (TTexts{"Validating modem power settings.", "Modem power setting correct.",
                                            "Power settings updated."}));
        // ReadReport cleared the transcript after the switching off, so any byte here would come
        // from UpdateModemPower.
        EXPECT_TRUE(usb->HostBytes().empty());
        if (!c.reportOn) {
            ASSERT_TRUE(Modem().bToolPowerOn(Comm()));
        }
    }
}

TEST_F(ModemCommands, OnlyTheLevelChangesWhenThePowerIsAlreadyOn)
{
    // The report says on and not low, as the next two assertions make sure. The expected
    // transcript therefore lacks the "+++O" of the unpowered case, and the countdown lines are
    // missing too.
    ReadReport();
    ASSERT_TRUE(Modem().IsToolPowerOn());
    ASSERT_FALSE(Modem().IsToolPowerLowLevel());
    EXPECT_TRUE(UpdateModemPower(Comm(), true, true, progress.view));
    EXPECT_EQ(Text(usb->HostBytes()), "+++g");
    EXPECT_EQ(progress.Texts(), (TTexts{"Validating modem power settings.", "Modem power setting correct.",
                                        "Updating power level to tool.", "Power settings updated."}));
}

TEST_F(ModemCommands, AFailedPowerCommandEndsWithoutAClosingLine)
{
    ReadReport();
    // Set after the report has been read, so the failure hits the power command and not the status
    // request.
    driver.FailCall(qvp::TD2XXCall::Write, qvp::TD2XXStatus::IoError);
    EXPECT_FALSE(UpdateModemPower(Comm(), false, false, progress.view));
    // The last line names the step that was begun; "Power settings updated." must not follow a
    // failure.
    EXPECT_EQ(progress.Texts(), (TTexts{"Validating modem power settings.", "Turning off power to tool."}));
}

TEST_F(ModemCommands, AResetAnsweredByTheToolEndsBeforeTheModemSleeps)
{
    Plug(tool);  // no modem in the line: the tool itself answers
    // An answer alone is not enough: the tool replies here, but not as a sleeping modem would, so
    // the reset gives up and the wakeup command is never sent.
    EXPECT_FALSE(ResetModem(Comm(), progress.view));
    EXPECT_EQ(progress.Texts(), (TTexts{"Putting modem to sleep", "Waiting for response."}));
    EXPECT_EQ(Text(usb->HostBytes()), "+++Z");
}

TEST_F(ModemCommands, AResetNobodyAnswersMarksTheUpholeModem)
{
    // With no answer at all the reset also fails, but here the uphole modem's line state records
    // it.
    modems.SetSilent(true);
    EXPECT_FALSE(ResetModem(Comm(), progress.view));
    EXPECT_EQ(Modem().Uphole.LineStateText(), "NO RESPONSE");
    EXPECT_FALSE(modems.IsAsleep());
}

TEST_F(ModemCommands, AResetSleepsWakesAndReadsTheStatus)
{
    EXPECT_TRUE(ResetModem(Comm(), progress.view));
    // Sleep, wakeup and status, one letter each; the escapes are not part of this record.
    EXPECT_EQ(modems.Commands(), "ZRS");
    TTexts expected = {"Putting modem to sleep", "Waiting for response.", "Modem sleeping.",
                       "Waiting for modem to turn off.", "Sending wakeup command.", "Waiting for modem to turn on."};
    expected.insert(expected.end(), StatusTexts.begin(), StatusTexts.end());
    EXPECT_EQ(progress.Texts(), expected);
}

TEST(ModemCommandsOverPty, AnUnpoweredToolIsPoweredAndSetToTheLowLevel)
{
    // Declared first and therefore destroyed last, so the scaled clock covers the life of the link
    // and the connection.
    TScaledClock fast{0.2};
    qvsim::TSimTool tool;
    qvsim::TSimModems modems(tool);
    // The pty's reading thread sees each byte a little after the program sent
    // it; a shorter guard on the modems' side keeps the escapes escapes.
    modems.SetGuardMs(1500);
    TSimLink served(modems);
    TCapturedLog software, comm;
    TActiveConnection active{comm, software};
    ASSERT_TRUE(served.Connect(active));
    ICommunicator& link = active.GetCommunicator();
    TProgressRecorder progress;
    link.SetReadAscii();
    // The power is switched off and the report read, as in the USB test, so that the update has
    // something to do.
    ASSERT_TRUE(active.ConnectionState().ModemCommunicator().bToolPowerOff(link));
    ASSERT_TRUE(GetModemStatus(link, progress.view)) << ::testing::PrintToString(progress.Texts()) << comm.Text();

    EXPECT_TRUE(UpdateModemPower(link, true, true, progress.view));
    // The last command has no answer: wait for the server's thread to take it.
    EXPECT_TRUE(WaitUntil([&] { return modems.IsLowPowerLevel(); }));
    // This transcript is not cleared in between, so it starts with the switching off and the
    // status request: o, S, then O and g.
    EXPECT_EQ(Text(served.HostBytes()), "+++o+++S+++O+++g");
    EXPECT_TRUE(modems.IsToolPowerOn());
    EXPECT_EQ(progress.Texts().back(), "Power settings updated.");
    // Ends the serving while the modems and the connection still exist; both are locals of this
    // test.
    served.Stop();
}
