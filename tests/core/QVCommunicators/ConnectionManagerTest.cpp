// The commands of the connection options dialog, each closed by a scripted
// button, run by the connection manager against the simulated tool. The
// test's thread plays the tool thread; the dialog opens on a fake
// user-interface thread.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Connections/Communicator.h"
#include "core/MainServices/IMainDialogs.h"
#include "core/QVCommunicators/ConnectionManager.h"
#include "platform/Clock.h"
#include "platform/MessageBoxCodes.h"
#include "tests/core/ToolThread/ToolHarness.h"
#include "tests/support/WireBytes.h"

namespace {

// Shared ground for the tests below. Open builds the clock, the simulated link and the manager and
// connects them; Run scripts one dialog button and executes its command; the tests then look at
// the progress lines, the bytes on the wire and the tool's state. TearDown checks the framing and
// that no scripted answer was left over.
class ConnectionManagerBase : public ::testing::Test {
protected:
    std::unique_ptr<TLinkClock> clock;
    TToolHarness h;
    std::unique_ptr<TSimToolLink> link;
    std::unique_ptr<TConnectionManager> manager;

    // The link and the manager are built after the clock. A failed assertion here leaves Open
    // alone, not the test as a whole.
    void Open(ELink kind)
    {
        clock = std::make_unique<TLinkClock>(kind);
        link = std::make_unique<TSimToolLink>(kind);
        manager = std::make_unique<TConnectionManager>(h.progress.view, h.tool, h.mainDialogs, h.log, h.packetsLog,
                                                       h.commLog);
        // The pseudo-terminal's port name is known once the link exists, and the manager needs it
        // before Reconnect.
        if (kind == ELink::Pty) manager->UseSerialConnection(link->PortName());
        ASSERT_TRUE(manager->Reconnect());
        manager->GetActiveConnection().ConnectionState().SetDirect();
    }
    void TearDown() override
    {
        // The message after << is evaluated on failure alone, so front() is never called on an
        // empty list.
        if (link) {
            EXPECT_TRUE(link->sim.FramingErrors().empty()) << link->sim.FramingErrors().front();
        }
        // Taken down in the reverse of the order in Open, so the manager goes while its link and
        // clock still exist.
        manager.reset();
        link.reset();
        clock.reset();
        // A scripted button that no dialog asked for means the command never opened the dialog,
        // which would otherwise go unnoticed.
        EXPECT_EQ(h.mainDialogs.UnusedAnswers(), 0u);
    }
    // The answer has to be queued before the command runs, because the dialog takes it from the
    // script. The result tells whether a command was carried out, not whether it succeeded: a
    // digest request that fails still gives true.
    bool Run(std::uint16_t code)
    {
        h.mainDialogs.AnswerConnectionOptions(code);
        return manager->RunConnectionCommand(3);
    }
    // Gives an empty string when nothing was reported, since back() on an empty list is undefined.
    std::string LastLine() const
    {
        const auto texts = h.ProgressTexts();
        return texts.empty() ? std::string() : texts.back();
    }
};

class ConnectionManagerUsb : public ConnectionManagerBase {
protected:
    void SetUp() override { Open(ELink::Usb); }
};

// One button code with the command's expected result, its last progress line and a piece of text
// the log must contain.
struct TCodeCase {
    std::uint16_t code;
    bool result;
    const char* line;
    const char* logLine;
};

class ConnectionCodes : public ConnectionManagerBase, public ::testing::WithParamInterface<TCodeCase> {
protected:
    void SetUp() override { Open(ELink::Usb); }
};

TEST_P(ConnectionCodes, ButtonsWithoutACommandChangeNothing)
{
    // Connecting may already have put bytes on the wire, so the test compares sizes instead of
    // expecting none.
    const std::size_t before = link->HostBytes().size();

    EXPECT_EQ(Run(GetParam().code), GetParam().result);

    EXPECT_EQ(LastLine(), GetParam().line);
    EXPECT_EQ(link->HostBytes().size(), before);
    EXPECT_TRUE(manager->GetCommunicator().bIsConnected());
    // The log is read after the manager is gone, so checks that use the manager belong above this
    // line. The second reset in TearDown does nothing to an empty pointer.
    manager.reset();
    EXPECT_NE(h.log.Text().find(GetParam().logLine), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ConnectionCodes,
    ::testing::Values(TCodeCase{IMainDialogs::CodeCancel, false, "Connection options cancelled.",
                                "Connection Options Cancel"},
                      TCodeCase{4, false, "Cannot change connection.", "Default - Cannot Change Connection"},
                      TCodeCase{11, false, "Cannot change connection.", "Default - Cannot Change Connection"}));

TEST_F(ConnectionManagerUsb, ADigestRequestThatFailsLeavesTheToolInformationIncomplete)
{
    // Gives the record a serial number first, so that the "-" found below shows it was cleared and
    // not merely never filled.
    h.tool.SetDigest("QV7731", 2.1, 3.0, 12.5, 0x1234ABCD, 0, 0);
    link->sim.SetSilent(true);

    EXPECT_TRUE(Run(IMainDialogs::CodeToolDigest));

    EXPECT_EQ(LastLine(), "Could not get tool digest.");
    EXPECT_EQ(h.tool.GetSerialNumberText(), "-");
    EXPECT_FALSE(h.tool.IsInfoValid());
}

TEST_F(ConnectionManagerUsb, ADigestReceivedIsStored)
{
    EXPECT_TRUE(Run(IMainDialogs::CodeToolDigest));

    EXPECT_EQ(LastLine(), "Tool digest received.");
    EXPECT_NE(h.tool.GetSerialNumberText(), "-");
}

TEST_F(ConnectionManagerUsb, DiagnosticsWithoutTheUtilityBesideTheProgram)
{
    EXPECT_TRUE(Run(IMainDialogs::CodeDiagnostics));

    EXPECT_EQ(LastLine(), "Could not run telvinar.");
    // The link stays with the program.
    EXPECT_TRUE(manager->GetCommunicator().bIsConnected());
}

TEST_F(ConnectionManagerUsb, DisconnectClosesTheLink)
{
    EXPECT_TRUE(Run(IMainDialogs::CodeDisconnect));

    EXPECT_EQ(LastLine(), "Disconnected from tool.");
    EXPECT_FALSE(manager->GetCommunicator().bIsConnected());
}

TEST_F(ConnectionManagerUsb, ReconnectOnAnOpenLinkOnlySaysSo)
{
    // Reconnect is called directly, without Run, so no button is scripted and TearDown finds none
    // unused.
    const std::size_t before = link->HostBytes().size();
    EXPECT_TRUE(manager->Reconnect());
    EXPECT_EQ(link->HostBytes().size(), before);
    EXPECT_TRUE(manager->GetCommunicator().bIsConnected());
}

TEST_F(ConnectionManagerUsb, TheStopButtonRaisesTheStopFlag)
{
    manager->CancelCurrentOperation();
    EXPECT_TRUE(manager->GetActiveConnection().ConnectionState().IsOverrideCancel());
}

TEST_F(ConnectionManagerUsb, AResynchronizationWithASilentToolFailsButTheCommandRan)
{
    link->sim.SetSilent(true);

    EXPECT_TRUE(Run(IMainDialogs::CodeResynchronize));

    EXPECT_EQ(LastLine(), "Could not resynchronize with tool.");
}

// The button pressed in the message box and the progress lines that must follow. No leaves the
// list empty; Yes leads to the failed start.
struct TUtilityOffer {
    std::int32_t answer;
    std::vector<std::string> lines;
};

class ConnectionUtilityOffer : public ConnectionManagerBase, public ::testing::WithParamInterface<TUtilityOffer> {
protected:
    void SetUp() override { Open(ELink::Usb); }
};

TEST_P(ConnectionUtilityOffer, TheUtilityStartsOnlyOnYes)
{
    // Scripted ahead of the call, because the question is answered while AskStartModemUtility is
    // still running.
    h.progress.dialogs.Press(GetParam().answer);

    manager->AskStartModemUtility("Line is open.");

    const auto asked = h.progress.dialogs.Asked();
    // Must stop the test on a mismatch, since asked[0] is read next. The caller's sentence comes
    // first in the text, then a blank line and the question.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Caption, "Start Telvinar?");
    EXPECT_EQ(asked[0].Text, "Line is open.\r\n\r\nDo you want to start the Telvinar?");
    EXPECT_EQ(asked[0].Flags, qvp::mb::YesNo | qvp::mb::IconQuestion);
    // No utility beside the test program: the start fails and the link stays.
    EXPECT_EQ(h.ProgressTexts(), GetParam().lines);
    EXPECT_TRUE(manager->GetCommunicator().bIsConnected());
}

INSTANTIATE_TEST_SUITE_P(Answers, ConnectionUtilityOffer,
                         ::testing::Values(TUtilityOffer{qvp::answer::No, {}},
                                           TUtilityOffer{qvp::answer::Yes, {"Could not run telvinar."}}));

class ConnectionResync : public ConnectionManagerBase, public ::testing::WithParamInterface<ELink> {
protected:
    void SetUp() override { Open(GetParam()); }
};

TEST_P(ConnectionResync, ASurveyingToolIsBroughtBackWhenTheProgramIsIdle)
{
    // Tool and program disagree: the tool surveys while the program believes it idle.
    link->sim.SetTerminalMode(false);
    // Marks where the command's own traffic starts, so that bytes from connecting can't satisfy
    // the searches below.
    const std::size_t before = link->HostBytes().size();

    EXPECT_TRUE(Run(IMainDialogs::CodeResynchronize));

    EXPECT_EQ(LastLine(), "Resynchronized with tool.");
    EXPECT_TRUE(link->sim.IsTerminalMode());
    const TBytes all = link->HostBytes();
    // Both iterators must come from the same copy, which is why the bytes are held in a variable
    // before being cut.
    const TBytes wire(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    const std::size_t bang = FindSequence(wire, Oc("!!"));
    ASSERT_LT(bang, wire.size());
    // Each search starts where the previous one matched, so the test proves the order "!!", "{{",
    // "[[" and not just their presence. A failed search has to end the test, as its position is
    // the next starting point.
    const std::size_t prefixed = FindSequence(wire, Oc("{{"), bang);
    ASSERT_LT(prefixed, wire.size());
    EXPECT_LT(FindSequence(wire, Oc("[["), prefixed), wire.size());
    EXPECT_TRUE(manager->GetCommunicator().Modes().IsPrefixed());
    EXPECT_TRUE(manager->GetCommunicator().Modes().IsOnesComplement());
}

TEST_P(ConnectionResync, AToolInTerminalModeEndsTheProgramsSurvey)
{
    // The opposite disagreement: the program believes in a survey, with station 12 as its last,
    // while the tool is in terminal mode. The program has to give way and forget the station.
    h.tool.StartSurvey(true);
    h.tool.SetLastStationNumber(12);

    EXPECT_TRUE(Run(IMainDialogs::CodeResynchronize));

    EXPECT_EQ(LastLine(), "Resynchronized with tool.");
    EXPECT_TRUE(h.tool.IsIdle());
    EXPECT_FALSE(h.tool.HasLastStation());
    const auto commands = link->sim.Commands();
    // The count covers what the simulated tool has recorded so far, connecting included.
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "control !"), 0);
}

INSTANTIATE_TEST_SUITE_P(Links, ConnectionResync, ::testing::Values(ELink::Usb, ELink::Pty));

}  // namespace
