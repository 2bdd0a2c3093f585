// The modem command sequences end to end against the simulated modems, over
// the fake USB device (manual clock) and over a pseudo-terminal (scaled clock).
#include <chrono>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "core/Connections/ActiveConnection.h"
#include "core/Connections/ModemCommunicator.h"
#include "core/ViewFramework/ProgressView.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"
#include "tests/sim/lib/SimD2XXDevice.h"
#include "tests/sim/lib/SimModems.h"
#include "tests/sim/lib/SimTool.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/FakeUiThread.h"
#include "tests/support/ProgressRecorder.h"
#include "tests/support/ScaledClock.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/SimLink.h"
#include "tests/support/SimModemsOverUsb.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Of(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The progress texts of a status read in which both modems answer, uphole first. The reset test
// appends them to its own steps.
const std::vector<std::string> GoodStatusTexts = {"Status command sent.", "Waiting for UH status.",
                                                  "UH status received.", "Waiting for DH status.",
                                                  "DH status received."};

// Adds a recorder whose view is handed to the modem commands, so a test can compare the progress
// texts in order.
class ModemOverUsb : public TSimModemsOverUsb {
protected:
    TProgressRecorder progress;
};

// The modems served by a thread a busy machine runs late: what the program
// writes reaches them a quarter of a real second after the server read it.
class TLateModems : public qvsim::ISimEndpoint {
public:
    // Keeps only a reference, so the modems must outlive this wrapper.
    explicit TLateModems(qvsim::TSimModems& modems) : modems_(modems) {}
    void Feed(const std::uint8_t* bytes, std::size_t count) override
    {
        Late();
        modems_.Feed(bytes, count);
    }
    void FeedAt(const std::uint8_t* bytes, std::size_t count, std::uint64_t writtenMs) override
    {
        Late();
        // The time of writing is passed on unchanged. Only the handling is late, so silences
        // judged by that time keep their true length.
        modems_.FeedAt(bytes, count, writtenMs);
    }
    // Polling and output are not delayed; only what the program sends arrives late.
    void Poll() override { modems_.Poll(); }
    qvsim::TSimOutput& Output() override { return modems_.Output(); }

private:
    static void Late() { std::this_thread::sleep_for(std::chrono::milliseconds(250)); }
    qvsim::TSimModems& modems_;
};

}  // namespace

TEST_F(ModemOverUsb, StatusGoesOutAsAPlainEscapeAfterTheGuardAndReadsBothListings)
{
    ICommunicator& link = Comm();
    // Both framing modes must be on at the start, or the bare bytes below would not show that the
    // command switches them off for itself.
    ASSERT_TRUE(link.Modes().IsOnesComplement());
    ASSERT_TRUE(link.Modes().IsPrefixed());
    // A tool command and its reply just before.
    ASSERT_TRUE(link.bTxCommand('r', TerminalCommand));
    std::uint8_t reply[16];
    // Reads the tool's answer away, so that it cannot be mistaken for the modem's.
    ASSERT_TRUE(link.bRxUntilCharInUnits(']', reply, sizeof reply, 1));
    usb->ClearHostBytes();
    const std::uint64_t lastSend = clock.TickMs();

    ASSERT_TRUE(TModemCommunicator::bReadStatus(link, progress.view));

    const auto writes = usb->HostWrites();
    ASSERT_GE(writes.size(), 2u);
    EXPECT_EQ(writes[0].Bytes, Of("+++"));
    EXPECT_EQ(writes[1].Bytes, Of("S"));
    EXPECT_EQ(usb->HostBytes(), (Bytes{0x2B, 0x2B, 0x2B, 0x53}));
    // The line must be quiet for 2500 ms since the last send before the escape goes out. The 20 ms
    // above that leave room for the steps in which the wait looks at the clock.
    EXPECT_GE(writes[0].TickMs - lastSend, 2500u);
    EXPECT_LE(writes[0].TickMs - lastSend, 2520u);
    // The modes have to come back, as the next tool command would otherwise go out unframed.
    EXPECT_TRUE(link.Modes().IsOnesComplement());
    EXPECT_TRUE(link.Modes().IsPrefixed());
    EXPECT_EQ(progress.Texts(), GoodStatusTexts);

    EXPECT_EQ(modems.Commands(), "S");
    EXPECT_TRUE(Modem().Uphole.IsStatusValid());
    EXPECT_TRUE(Modem().Downhole.IsStatusValid());
    EXPECT_EQ(Modem().UpholeSerialText(), "W12-3456");
    EXPECT_EQ(Modem().DownholeSerialText(), "W12-3457");
    EXPECT_TRUE(active->ConnectionState().IsModem());
    EXPECT_TRUE(active->ConnectionState().IsNewModem());  // the USB match said so
}

TEST_F(ModemOverUsb, ReadersRestoreTheReadModeTheyFound)
{
    ICommunicator& link = Comm();
    // Binary is set first so that a reader which turned to ASCII for the listing and left it so
    // would be noticed.
    link.SetReadBinary();
    ASSERT_TRUE(TModemCommunicator::bReadStatus(link, progress.view));
    EXPECT_FALSE(link.IsReadAscii());
}

TEST_F(ModemOverUsb, CommandGuardWaitsForSilenceOrGoesAtOnce)
{
    ICommunicator& link = Comm();
    // Nothing sent yet on this link: at once.
    const std::uint64_t start = clock.TickMs();
    ASSERT_TRUE(TModemCommunicator::bSendCommand(link, 'G'));
    // A link without a send reports a large time since the last one, so the guard counts as
    // already kept.
    EXPECT_EQ(usb->HostWrites().front().TickMs, start);

    ASSERT_TRUE(link.bTxChar('!'));
    const std::uint64_t sent = clock.TickMs();
    // The guard runs from the last send, not from the call: with 1000 ms gone, about 1500 ms
    // remain. A full new wait would end near 3500 and fail the upper bound.
    clock.Advance(1000);
    usb->ClearHostBytes();
    ASSERT_TRUE(TModemCommunicator::bSendCommand(link, 'g'));
    const auto at = usb->HostWrites().front().TickMs;
    EXPECT_GE(at - sent, 2500u);
    EXPECT_LT(at - sent, 2520u);
    EXPECT_EQ(modems.Commands(), "Gg");
    // 'G' went out first and 'g' last, so the low level shows that the second command took effect.
    EXPECT_TRUE(modems.IsLowPowerLevel());
}

TEST_F(ModemOverUsb, SilentModemsGiveNoResponse)
{
    modems.SetSilent(true);
    const std::uint64_t start = clock.TickMs();
    EXPECT_FALSE(TModemCommunicator::bReadStatus(Comm(), progress.view));
    // The link is of the modem type, whose unit is 18000 ms; staying below 3600 shows that the
    // unit is not used for this wait.
    EXPECT_LT(clock.TickMs() - start, 3000u + 600u);  // a fixed 3000 ms, not units
    EXPECT_EQ(Modem().Uphole.LineStateText(), "NO RESPONSE");
    // The read ends at the uphole modem, so no text about the downhole one may appear.
    EXPECT_EQ(progress.Texts(), (std::vector<std::string>{"Status command sent.", "Waiting for UH status.",
                                                          "Could not get UH status."}));
}

TEST_F(ModemOverUsb, AFourLineListingIsNotValid)
{
    modems.SetTruncatedListing(4);
    EXPECT_FALSE(TModemCommunicator::bReadStatus(Comm(), progress.view));
    EXPECT_FALSE(Modem().Uphole.IsStatusValid());
    EXPECT_EQ(progress.Texts().back(), "Could not get UH status.");
}

TEST_F(ModemOverUsb, FirstRevisionModemsAreReadWithoutParsing)
{
    modems.SetRev1(true, false);
    EXPECT_TRUE(TModemCommunicator::bReadStatus(Comm(), progress.view));
    EXPECT_TRUE(Modem().Uphole.IsRev1());
    EXPECT_EQ(Modem().UpholeFirmwareText(), "Rev 1.0");
    // The progress is the same as for a parsed listing, so it cannot tell the two cases apart.
    EXPECT_EQ(progress.Texts(), GoodStatusTexts);
}

TEST_F(ModemOverUsb, ResetSleepsWakesAndReadsTheStatus)
{
    modems.SetSleepReply("?*");
    EXPECT_TRUE(TModemCommunicator::bResetModem(Comm(), progress.view));
    // Sleep, wake, then the status read that closes a reset.
    EXPECT_EQ(modems.Commands(), "ZRS");
    std::vector<std::string> expected = {"Putting modem to sleep", "Waiting for response.", "Modem sleeping.",
                                         "Waiting for modem to turn off.", "Sending wakeup command.",
                                         "Waiting for modem to turn on."};
    expected.insert(expected.end(), GoodStatusTexts.begin(), GoodStatusTexts.end());
    EXPECT_EQ(progress.Texts(), expected);
}

TEST_F(ModemOverUsb, QuietResetReportsWhetherTheModemAnswered)
{
    EXPECT_TRUE(TModemCommunicator::bResetModemQuietly(Comm()));
    // The quiet form stops after the wake command: no 'S' is sent and no progress view is needed.
    EXPECT_EQ(modems.Commands(), "ZR");
    EXPECT_FALSE(modems.IsAsleep());
    // Nothing may stay queued, since the next reader would take it for its own reply.
    EXPECT_EQ(Comm().iRxQueueCount(), 0u);

    modems.SetSilent(true);
    EXPECT_FALSE(TModemCommunicator::bResetModemQuietly(Comm()));
}

TEST_F(ModemOverUsb, ToolPowerCommandsAndTheirAcknowledgement)
{
    ICommunicator& link = Comm();
    // The read mode decides what success means here. In ASCII a power command waits for an
    // acknowledgement, while in binary, further down, it returns without reading one.
    link.SetReadAscii();
    EXPECT_TRUE(Modem().bToolPowerOff(link));
    EXPECT_FALSE(modems.IsToolPowerOn());
    EXPECT_TRUE(Modem().bToolPowerOn(link));  // the tool boots: ">[000]"
    EXPECT_TRUE(modems.IsToolPowerOn());
    EXPECT_FALSE(Modem().bToolPowerOn(link));  // on already: nothing acknowledges
    link.SetReadBinary();
    EXPECT_TRUE(Modem().bToolPowerOn(link));  // no reply is read
    EXPECT_TRUE(Modem().bToolPower12V(link));
    EXPECT_TRUE(Modem().bToolPower26V(link));
    // All six commands went out, including the one that returned false: a missing acknowledgement
    // does not mean an unsent command.
    EXPECT_EQ(modems.Commands(), "oOOOgG");
    EXPECT_FALSE(modems.IsLowPowerLevel());
}

TEST_F(ModemOverUsb, TheToolAnsweringTheEscapeMeansNoModem)
{
    // The connection goes before the device it talks through.
    active.reset();
    usb.reset();
    Plug(tool);  // the tool alone behind the interface
    EXPECT_FALSE(TModemCommunicator::bReadStatus(Comm(), progress.view));
    EXPECT_EQ(Modem().Uphole.LineStateText(), "UNSUPPORTED");
    // The escape and 'S' are bare, while '!' (0x21) follows its complement 0xFF - 0x21 = 0xDE.
    // Framing must therefore be back on before the '!' is sent.
    const auto host = usb->HostBytes();
    // The '!' that leaves the tool's value prompt goes out framed as the tool expects.
    EXPECT_EQ(std::string(host.begin(), host.end()), "+++S\xDE!");
    EXPECT_TRUE(tool.FramingErrors().empty());
}

// The first answer's 3 s wait is 60 ms of real time at this scale, far less
// than the simulator takes: a late answer is still an answer.
TEST(ModemOverPty, AStatusTheSimulatorAnswersLateIsAnswered)
{
    TScaledClock fast(0.02);
    qvsim::TSimTool tool;
    qvsim::TSimModems modems(tool);
    // Bytes pass from the served link through the delay to the modems. Each object refers to the
    // one declared before it, so this order also keeps them alive long enough.
    TLateModems late(modems);
    TSimLink served(late);
    TCapturedLog software;
    TCapturedLog comm;
    TActiveConnection active{comm, software};
    ASSERT_TRUE(served.Connect(active));
    TProgressRecorder progress;

    // One delay of 250 ms real time is 250 / 0.02 = 12500 ms on the scaled clock, well beyond the
    // 3000 ms wait, and the read must still succeed.
    EXPECT_TRUE(TModemCommunicator::bReadStatus(active.GetCommunicator(), progress.view));
    EXPECT_EQ(progress.Texts(), GoodStatusTexts);
    EXPECT_TRUE(active.ConnectionState().IsModem());
    EXPECT_EQ(modems.Commands(), "S");
    // The late handling must not make the modems see a broken silence around the escape.
    EXPECT_EQ(modems.GuardFaults(), 0);
}

TEST(ModemOverPty, StatusOnASerialLinkMakesTheTypeModem)
{
    TScaledClock fast(0.02);
    qvsim::TSimTool tool;
    qvsim::TSimModems modems(tool);
    TSimLink served(modems);
    TCapturedLog software;
    TCapturedLog comm;
    TActiveConnection active{comm, software};
    ASSERT_TRUE(served.Connect(active));
    // A serial link has no device description to go by, so the type starts unknown and the
    // answered status read is what turns it into modem.
    ASSERT_TRUE(active.ConnectionState().IsUnknown());
    TProgressRecorder progress;

    ASSERT_TRUE(TModemCommunicator::bReadStatus(active.GetCommunicator(), progress.view));
    EXPECT_EQ(served.HostBytes(), (Bytes{0x2B, 0x2B, 0x2B, 0x53}));
    EXPECT_EQ(progress.Texts(), GoodStatusTexts);
    EXPECT_TRUE(active.ConnectionState().IsModem());
    // The status answer sets only the type; over USB the new-modem flag came from the device
    // description.
    EXPECT_FALSE(active.ConnectionState().IsNewModem());
    EXPECT_TRUE(active.GetCommunicator().Modes().IsOnesComplement());
}
