// The five steps of the firmware transfer against the simulated modems on
// the fake USB device and the manual clock: the bytes the uphole bootloader
// received, the progress positions of every step, and each step's failures.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Telvinar/Bootloader/BootloaderExceptions.h"
#include "Telvinar/Bootloader/Crc32.h"
#include "Telvinar/Bootloader/ModemBootloader.h"
#include "core/Lintrel/ModemException.h"
#include "tests/Telvinar/FirmwareImages.h"
#include "tests/Telvinar/SimModemLink.h"
#include "tests/sim/lib/SimCrc.h"

namespace {

// A host-side view of the link: the simulated modems, and one action run
// once the uphole bootloader has taken a given number of image lines.
class TWatchedModems : public qvsim::ISimEndpoint {
public:
    // The modems are held by reference, so the object passed in must outlive this wrapper.
    explicit TWatchedModems(qvsim::TSimModems& modems) : modems_(modems) {}
    // The bytes go to the modems first, because the line count compared below has to include what
    // this call delivered. The action then runs inside this call, before control returns to the
    // sender.
    void Feed(const std::uint8_t* bytes, std::size_t count) override
    {
        modems_.Feed(bytes, count);
        // std::exchange empties action_ before the old action is called, so each action runs once.
        // The comparison is >=, so that one Feed which completes several lines and jumps past
        // atLine_ still triggers it.
        if (action_ && modems_.ReceivedLines() >= atLine_) std::exchange(action_, nullptr)();
    }
    void Poll() override { modems_.Poll(); }
    qvsim::TSimOutput& Output() override { return modems_.Output(); }
    // Replaces any action still waiting. It fires during the next Feed that leaves the line count
    // at or above the given number, not from within this call.
    void At(int line, std::function<void()> action)
    {
        atLine_ = line;
        action_ = std::move(action);
    }

private:
    qvsim::TSimModems& modems_;
    int atLine_ = 0;
    std::function<void()> action_;
};

// Every test gets a ready modem pair and an image file on disk. A test that uses TWatchedModems
// plugs it in itself; the others talk to the modems directly.
class ModemBootloader : public SimModemLink {
protected:
    // The image has one first line before its data lines, so the tests expect DataLines + 1 = 10
    // lines to reach the bootloader before the CRC line.
    static constexpr int DataLines = 9;
    const TTestImage image{DataLines};
    const std::string& body = image.body;
    const std::string& crcLine = image.crcLine;
    std::string path;

    // The base class is set up first, since the steps after it use the modems and the folder it
    // provides. The same "FSK" goes to the modem pair and to the image, so that the two agree.
    void SetUp() override
    {
        SimModemLink::SetUp();
        modems.SetReadyPair("FSK");
        path = image.Write(dir, "FSK");
    }

    // The CRC settings are default-constructed here, so these tests do not depend on a settings
    // file.
    TModemBootloader MakeEngine() { return TModemBootloader(Modem(), TGblCrcSettings()); }

    // Copies the recorded view lines from index `first` to the end. Callers take Lines().size()
    // just before a step and pass it here, which leaves only that step's lines. An index beyond
    // the end is not allowed.
    std::vector<std::string> LinesFrom(std::size_t first) const
    {
        return {recorder->lines.begin() + static_cast<std::ptrdiff_t>(first), recorder->lines.end()};
    }

    static int Count(const std::string& text, char letter)
    {
        return static_cast<int>(std::count(text.begin(), text.end(), letter));
    }
};

}  // namespace

TEST_F(ModemBootloader, FullUpdateSendsTheCheckedImageAndFollowsEveryStep)
{
    // These two versions and two result codes are what the checks after VerifyBootload expect to
    // read back, as "2.105" and "Success 0".
    modems.SetUpdateOutcome(2.105, 2.105, 0, 0);
    TModemBootloader engine = MakeEngine();
    ASSERT_NO_THROW(engine.SendFileToUH(Comm(), view, path));
    EXPECT_EQ(Lines(), SendToUpholeLines(DataLines + 1));
    // The image without its CRC line, then the image's own CRC line byte for byte.
    EXPECT_EQ(modems.ReceivedImage(), body);
    EXPECT_EQ(modems.ReceivedCrcLine(), crcLine);
    EXPECT_TRUE(modems.CrcMatched());

    // The recorder keeps the lines of all steps, so the mark is taken anew before each step.
    std::size_t mark = Lines().size();
    ASSERT_NO_THROW(engine.TrackTransferToDH(Comm(), view));
    EXPECT_EQ(LinesFrom(mark), TransferToDownholeLines());

    mark = Lines().size();
    ASSERT_NO_THROW(engine.WaitUHRestart(Comm(), view));
    EXPECT_EQ(LinesFrom(mark), RestartedLines(true, 0));

    mark = Lines().size();
    ASSERT_NO_THROW(engine.WaitDHRestart(Comm(), view));
    EXPECT_EQ(LinesFrom(mark), RestartedLines(false, 0));

    mark = Lines().size();
    ASSERT_NO_THROW(engine.VerifyBootload(Comm(), view));
    // Only the first line of the verification step is compared.
    EXPECT_EQ(LinesFrom(mark).front(), "M Updating modem status");
    EXPECT_EQ(Modem().UpholeFirmwareText(), "2.105");
    EXPECT_EQ(Modem().DownholeFirmwareText(), "2.105");
    EXPECT_EQ(Modem().GetUHBootloaderResultText(), "Success 0");
    EXPECT_EQ(Modem().GetDHBootloaderResultText(), "Success 0");
}

TEST_F(ModemBootloader, RefusedLineCarriesItsNumberAndNothingAfterItIsSent)
{
    // The fifth line is answered with a code other than 0, which stands for a refusal.
    modems.SetLineReply(5, "*64*");
    TModemBootloader engine = MakeEngine();
    try {
        engine.SendFileToUH(Comm(), view, path);
        FAIL() << "no exception";
    } catch (const EBootloaderConfirmationCode& e) {
        EXPECT_EQ(e.GetLineNumber(), 5);
        EXPECT_EQ(e.GetCode(), 64);
        EXPECT_STREQ(e.what(), "Gbl File Corrupted. Error Code: 64");
    }
    // The refused line itself counts as received, so five whole lines arrived and neither a sixth
    // nor the CRC line followed.
    EXPECT_EQ(modems.ReceivedLines(), 5);
    EXPECT_EQ(modems.ReceivedImage(), body.substr(0, 5 * image.LineLength()));
    EXPECT_TRUE(modems.ReceivedCrcLine().empty());
}

TEST_F(ModemBootloader, UnparsedConfirmationCarriesItsLineNumber)
{
    // A letter in place of the code cannot be parsed. The exception keeps the reply without its
    // opening star but with the closing one, so "*x*" becomes "x*".
    modems.SetLineReply(3, "*x*");
    TModemBootloader engine = MakeEngine();
    try {
        engine.SendFileToUH(Comm(), view, path);
        FAIL() << "no exception";
    } catch (const EUnexpectedBootloaderLine& e) {
        EXPECT_EQ(e.GetLineNumber(), 3);
        EXPECT_EQ(e.GetReply(), "x*");
    }
    EXPECT_EQ(modems.ReceivedLines(), 3);
}

TEST_F(ModemBootloader, OtherCrcConstantsInTheModemFailTheTransferToUphole)
{
    // Only the polynomial differs from the simulator's defaults. The engine still works with its
    // own default constants, so the two sides get different CRCs for the same bytes.
    qvsim::TSimCrc32Model other;
    other.polynomial = 0x1EDC6F41;
    modems.SetCrcModel(other);
    TModemBootloader engine = MakeEngine();
    try {
        engine.SendFileToUH(Comm(), view, path);
        FAIL() << "no exception";
    } catch (const EGblFileFailure& e) {
        EXPECT_STREQ(e.what(), "File transfer to UH failed.");
        EXPECT_EQ(e.GetFilePath(), path);
    }
}

TEST_F(ModemBootloader, FileChangedDuringTheTransferSendsNoCrcLine)
{
    // The watcher takes the place of the modems on the device, so all traffic passes through its
    // Feed and the action can run in the middle of the transfer.
    TWatchedModems watched(modems);
    Plug(watched);
    clock.Advance(3000);
    std::string changed = body;
    // Offset 6 * LineLength() is the start of the seventh line. The rewrite happens after two
    // lines have arrived, so the changed line has not yet been received at that moment.
    changed.replace(6 * image.LineLength(), image.LineLength(), TTestImage::DataLine(0x5000, 1));
    watched.At(2, [&] { WriteFileBytes(path, changed + crcLine); });
    TModemBootloader engine = MakeEngine();
    try {
        engine.SendFileToUH(Comm(), view, path);
        FAIL() << "no exception";
    } catch (const EGblFileFailure& e) {
        EXPECT_STREQ(e.what(), "File Changed Since It Was Checked");
    }
    // All ten lines went out, so the change is reported only when the CRC line is due. Without
    // that line the modem does not program the image.
    EXPECT_EQ(modems.ReceivedLines(), DataLines + 1);
    EXPECT_TRUE(modems.ReceivedCrcLine().empty());
    EXPECT_FALSE(modems.Programmed());
}

TEST_F(ModemBootloader, StopWhileALineAwaitsItsConfirmationSendsNoFurtherLine)
{
    TWatchedModems watched(modems);
    Plug(watched);
    clock.Advance(3000);
    modems.SetLineReply(3, "");
    watched.At(3, [&] { State().SetOverrideCancel(true); });
    TModemBootloader engine = MakeEngine();
    try {
        engine.SendFileToUH(Comm(), view, path);
        FAIL() << "no exception";
    } catch (const EBootloaderNoResponse& e) {
        // A stop during the wait surfaces as the same exception and text as a bootloader that does
        // not answer.
        EXPECT_STREQ(e.what(), "Bootloader Response not received: Line confirmation");
    }
    EXPECT_EQ(modems.ReceivedLines(), 3);
}

TEST_F(ModemBootloader, AnyReplyButMatchFailsTheTransferToDownhole)
{
    // The upload passes, as the bootloader reports the file received. The last reply contains the
    // word "Match", so looking for that word alone would take the failure for a success.
    modems.SetAfterCrcReplies({"*Bootloader: File received*", "{OK}", "*Remaining: 100 bytes*",
                               "*File transfer complete*", "*No Match*"});
    TModemBootloader engine = MakeEngine();
    ASSERT_NO_THROW(engine.SendFileToUH(Comm(), view, path));
    try {
        engine.TrackTransferToDH(Comm(), view);
        FAIL() << "no exception";
    } catch (const EFileTransferToDH& e) {
        EXPECT_STREQ(e.what(), "File transfer to DH Failed.");
        EXPECT_EQ(e.GetReply(), "No Match*");
    }
}

// Wake-up scripts of the uphole modem: asleep for a while, never, or
// answering in the downhole modem's letter case.
struct TWakeCase {
    const char* name;
    std::uint64_t restartMs;
    // How many pings the modem leaves unanswered before it replies, which is independent of
    // restartMs.
    int ignoredPings;
    std::string ping;
    // Polls expected to fail. When the modem wakes, one more poll succeeds; when it does not, the
    // last failing poll is the one that times out and is not counted here.
    int failedPolls;
    bool wakes;
};

class ModemRestart : public ModemBootloader, public ::testing::WithParamInterface<TWakeCase> {};

TEST_P(ModemRestart, PollsUntilAwakeOrTimesOutAfterTwelve)
{
    const TWakeCase& c = GetParam();
    modems.SetRestartMs(c.restartMs, 0);
    modems.SetIgnoredPings(c.ignoredPings, 0);
    modems.SetPingReplies(c.ping, "*ping*");
    TModemBootloader engine = MakeEngine();
    ASSERT_NO_THROW(engine.SendFileToUH(Comm(), view, path));
    ASSERT_NO_THROW(engine.TrackTransferToDH(Comm(), view));
    const std::size_t mark = Lines().size();
    // Taken before the wait, so that pings sent by earlier steps are not counted.
    const int pingsBefore = Count(modems.Commands(), 'P');
    auto expected = c.wakes ? RestartedLines(true, c.failedPolls) : RestartLines(true, c.failedPolls);
    if (c.wakes) {
        EXPECT_NO_THROW(engine.WaitUHRestart(Comm(), view));
    } else {
        try {
            engine.WaitUHRestart(Comm(), view);
            // ADD_FAILURE lets the test go on to the two checks at the end, where FAIL would
            // return from the function.
            ADD_FAILURE() << "no exception";
        } catch (const EModemBootloader& e) {
            EXPECT_STREQ(e.what(), "Timed out waiting for modem to restart.\r\nCheck communication");
        }
    }
    EXPECT_EQ(LinesFrom(mark), expected);
    // Three failed polls and the answered one make 3 + 1 = 4 pings; a modem that stays silent gets
    // 11 + 1 = 12.
    EXPECT_EQ(Count(modems.Commands(), 'P') - pingsBefore, c.failedPolls + 1);
}

// In the first case the 20000 ms restart is over by the first poll, so none fails. In the last
// case the modem answers at once, but in lower case, and each poll still counts as failed.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ModemRestart,
    ::testing::Values(TWakeCase{"AwakeWithinTheFixedWait", 20000, 0, "*PING*", 0, true},
                      TWakeCase{"AwakeAfterThreePolls", 0, 3, "*PING*", 3, true},
                      TWakeCase{"Never", qvsim::TSimModems::NeverMs, 0, "*PING*", 11, false},
                      TWakeCase{"WrongCase", 0, 0, "*ping*", 11, false}),
    [](const ::testing::TestParamInfo<TWakeCase>& info) { return std::string(info.param.name); });

TEST_F(ModemBootloader, StatusNotAnsweredAfterTheUpdateFailsVerification)
{
    // The final false keeps the modem from answering the status request, although the update
    // itself has succeeded. The restart waits are left out, as this test is only about the
    // verification step.
    modems.SetUpdateOutcome(2.105, 2.105, 0, 0, false);
    TModemBootloader engine = MakeEngine();
    ASSERT_NO_THROW(engine.SendFileToUH(Comm(), view, path));
    ASSERT_NO_THROW(engine.TrackTransferToDH(Comm(), view));
    try {
        engine.VerifyBootload(Comm(), view);
        FAIL() << "no exception";
    } catch (const EModemException& e) {
        EXPECT_STREQ(e.what(), "Modem State Not Received");
    }
}
