// The five steps of the firmware transfer against the simulated modems on
// the fake USB device and the manual clock: the bytes the uphole bootloader
// received, the progress positions of every step, and each step's failures.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Bootloader/BootloaderExceptions.h"
#include "Bootloader/Crc32.h"
#include "Bootloader/ModemBootloader.h"
#include "Lintrel/ModemException.h"
#include "SimModemLink.h"
#include "SimCrc.h"

namespace {

// Sixteen characters plus CR LF make 18 bytes. Data lines have the same length, so the tests find
// line n at n * Header.size().
const std::string Header = "0123456789ABCDEF\r\n";

// Data line i of the test image, as long as the header.
std::string DataLine(int i)
{
    char text[24];
    std::snprintf(text, sizeof text, "%016X\r\n", 0x1000u + static_cast<unsigned>(i) * 0x1111u);
    return text;
}

// The checksum covers the whole body, header and line ends included, with the default parameters.
std::string CrcLineOf(const std::string& body)
{
    const TCrc32Parameters parameters;
    char text[24];
    // Upper-case digits, as the images are written; they must reach the modem as stored.
    std::snprintf(text, sizeof text, "CRC:%08X\r\n",
                  Crc32(reinterpret_cast<const std::uint8_t*>(body.data()), body.size(), parameters));
    return text;
}

// A host-side view of the link: the simulated modems, and one action run
// once the uphole bootloader has taken a given number of image lines.
class TWatchedModems : public qvsim::ISimEndpoint {
public:
    explicit TWatchedModems(qvsim::TSimModems& modems) : modems_(modems) {}
    void Feed(const std::uint8_t* bytes, std::size_t count) override
    {
        // The modems take the bytes first, so the action sees line atLine_ already counted and
        // runs before Feed returns to the sender.
        modems_.Feed(bytes, count);
        // The action is cleared before it is called, so it runs once and may itself set a new one
        // through At.
        if (action_ && modems_.ReceivedLines() >= atLine_) std::exchange(action_, nullptr)();
    }
    void Poll() override { modems_.Poll(); }
    qvsim::TSimOutput& Output() override { return modems_.Output(); }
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

// Fixture that writes a ten-line image and its CRC line to disk and builds the progress lines
// expected of each step. The steps build on each other: SendFileToUH, TrackTransferToDH, the two
// restart waits, then VerifyBootload. Tests read the recorder from a mark onwards to look at one
// step alone.
class ModemBootloader : public SimModemLink {
protected:
    static constexpr int DataLines = 9;
    std::string body;
    std::string crcLine;
    std::string path;

    void SetUp() override
    {
        SimModemLink::SetUp();
        modems.SetReadyPair("FSK");
        // body stays without the CRC line because the simulated modems report the image and the
        // CRC line separately.
        body = Header;
        for (int i = 0; i < DataLines; ++i) body += DataLine(i);
        crcLine = CrcLineOf(body);
        path = dir / "Firmware MODFSK.gbl";
        WriteFileBytes(path, body + crcLine);
    }

    TModemBootloader MakeEngine() { return TModemBootloader(Modem(), TGblCrcSettings()); }

    // The progress lines expected from step 1 up to its finish.
    static std::vector<std::string> SendPositions()
    {
        std::vector<std::string> lines;
        // The header counts as a line, so nine data lines make ten.
        const int count = DataLines + 1;
        for (int n = 1; n <= count; ++n) {
            const int p = n * 100 / count;
            lines.push_back("P" + std::to_string(p * 3 / 4) + " " + std::to_string(n) + " Lines / " +
                            std::to_string(count) + " Lines\r\n" + std::to_string(p) + " %");
        }
        // Twenty waiting lines move the bar one step every second line: 75, 75, 76, 76 and so on
        // up to 84, 84.
        for (int i = 0; i < 20; ++i) lines.push_back("P" + std::to_string(75 + i / 2) + " Waiting for modem to confirm.");
        lines.push_back("F Finished sending firmware file to modem.");
        return lines;
    }

    // Step 3 or 4: the fixed wait, then `failedPolls` polls that found the modem asleep.
    static std::vector<std::string> RestartPositions(bool uphole, int failedPolls)
    {
        const std::string name = uphole ? "UH" : "DH";
        // The uphole modem's wait starts at 5 and the downhole one's at 50. With base 5, 45
        // seconds left shows P5 and 20 seconds left shows P30.
        const int base = uphole ? 5 : 50;
        std::vector<std::string> lines = {"P" + std::to_string(base) + " " + name + " Modem processing firmware."};
        const auto waiting = [&](int n) {
            return "P" + std::to_string(base + 45 - n) + " Waiting " + std::to_string(n) + " seconds for " + name +
                   " modem to restart";
        };
        // The fixed part is 25 lines, from 45 down to 21 seconds, whatever the modem does.
        for (int n = 45; n > 20; --n) lines.push_back(waiting(n));
        // Each failed poll takes two seconds off the count: three of them show 20, 18 and 16. The
        // count ends at 0, so there are at most eleven such lines.
        for (int poll = 0, n = 20; poll < failedPolls && n >= 0; ++poll, n -= 2) lines.push_back(waiting(n));
        return lines;
    }

    // first must not exceed the number of recorded lines; the tests pass an earlier size of the
    // same list.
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
    // These versions and result codes are what the status texts at the end of the test must show.
    modems.SetUpdateOutcome(2.105, 2.105, 0, 0);
    TModemBootloader engine = MakeEngine();
    ASSERT_NO_THROW(engine.SendFileToUH(Comm(), view, path));
    EXPECT_EQ(Lines(), SendPositions());
    // The image without its CRC line, then the image's own CRC line byte for byte.
    EXPECT_EQ(modems.ReceivedImage(), body);
    EXPECT_EQ(modems.ReceivedCrcLine(), crcLine);
    EXPECT_TRUE(modems.CrcMatched());

    // The recorder keeps the lines of all steps, so the mark separates what the next step adds.
    std::size_t mark = Lines().size();
    ASSERT_NO_THROW(engine.TrackTransferToDH(Comm(), view));
    EXPECT_EQ(LinesFrom(mark),
              (std::vector<std::string>{"P0 Tracking file transfer to Downhole Modem.", "P0 Sent 0% of file",
                                        "P40 Sent 40% of file", "P100 Sent 100% of file", "F File Transferred To DH Modem.",
                                        "M Confirming File Transferred Correctly"}));

    mark = Lines().size();
    ASSERT_NO_THROW(engine.WaitUHRestart(Comm(), view));
    // No failed polls: the modem answers the first ping after the fixed countdown.
    auto expected = RestartPositions(true, 0);
    expected.push_back("P50 UH Modem firmware programmed");
    EXPECT_EQ(LinesFrom(mark), expected);

    mark = Lines().size();
    ASSERT_NO_THROW(engine.WaitDHRestart(Comm(), view));
    expected = RestartPositions(false, 0);
    expected.push_back("F DH Modem firmware programmed");
    EXPECT_EQ(LinesFrom(mark), expected);

    mark = Lines().size();
    ASSERT_NO_THROW(engine.VerifyBootload(Comm(), view));
    // Only the first line is compared; the result of this step is checked through the modem's
    // status texts.
    EXPECT_EQ(LinesFrom(mark).front(), "M Updating modem status");
    EXPECT_EQ(Modem().UpholeFirmwareText(), "2.105");
    EXPECT_EQ(Modem().DownholeFirmwareText(), "2.105");
    EXPECT_EQ(Modem().GetUHBootloaderResultText(), "Success 0");
    EXPECT_EQ(Modem().GetDHBootloaderResultText(), "Success 0");
}

TEST_F(ModemBootloader, RefusedLineCarriesItsNumberAndNothingAfterItIsSent)
{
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
    EXPECT_EQ(modems.ReceivedLines(), 5);
    // Five lines of 18 bytes, 90 in all, refused line included: a line is sent before its reply is
    // known.
    EXPECT_EQ(modems.ReceivedImage(), body.substr(0, 5 * Header.size()));
    EXPECT_TRUE(modems.ReceivedCrcLine().empty());
}

TEST_F(ModemBootloader, UnparsedConfirmationCarriesItsLineNumber)
{
    modems.SetLineReply(3, "*x*");
    TModemBootloader engine = MakeEngine();
    try {
        engine.SendFileToUH(Comm(), view, path);
        FAIL() << "no exception";
    } catch (const EUnexpectedBootloaderLine& e) {
        EXPECT_EQ(e.GetLineNumber(), 3);
        // The reply is reported without its leading star but with the closing one.
        EXPECT_EQ(e.GetReply(), "x*");
    }
    EXPECT_EQ(modems.ReceivedLines(), 3);
}

TEST_F(ModemBootloader, OtherCrcConstantsInTheModemFailTheTransferToUphole)
{
    qvsim::TSimCrc32Model other;
    // Only the modem's polynomial changes. The file still agrees with its own CRC line, so the
    // mismatch arises at the modem after the whole image was sent.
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
    TWatchedModems watched(modems);
    Plug(watched);
    clock.Advance(3000);
    std::string changed = body;
    // Replaces the seventh line, bytes 108 to 125, with another of the same length. Size and line
    // count stay equal, so only the content can give the change away.
    changed.replace(6 * Header.size(), Header.size(), DataLine(40));
    // The file is rewritten once two lines have arrived, after the engine has begun sending. The
    // old CRC line is kept, so it no longer fits the body.
    watched.At(2, [&] { WriteFileBytes(path, changed + crcLine); });
    TModemBootloader engine = MakeEngine();
    try {
        engine.SendFileToUH(Comm(), view, path);
        FAIL() << "no exception";
    } catch (const EGblFileFailure& e) {
        EXPECT_STREQ(e.what(), "File Changed Since It Was Checked");
    }
    // All ten lines still go out; the change is reported before the CRC line, without which the
    // modems program nothing.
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
        // The stop surfaces as a missing line confirmation, not as an exception type of its own.
        EXPECT_STREQ(e.what(), "Bootloader Response not received: Line confirmation");
    }
    EXPECT_EQ(modems.ReceivedLines(), 3);
}

TEST_F(ModemBootloader, AnyReplyButMatchFailsTheTransferToDownhole)
{
    // The replies run as far as a completed transfer, and only the last one, on the comparison, is
    // bad.
    modems.SetAfterCrcReplies({"*Bootloader: File received*", "{OK}", "*Remaining: 100 bytes*",
                               "*File transfer complete*", "*No Match*"});
    TModemBootloader engine = MakeEngine();
    // Sending to the uphole modem still succeeds; the failure belongs to the tracking step.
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
    // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    std::uint64_t restartMs;
    int ignoredPings;
    std::string ping;
    // The number of waiting lines expected after the fixed countdown, which is one less than the
    // pings sent.
    int failedPolls;
    bool wakes;
};

// The fixture is already a test class, so only the parameter interface is added; TestWithParam
// would bring in a second test base.
class ModemRestart : public ModemBootloader, public ::testing::WithParamInterface<TWakeCase> {};

TEST_P(ModemRestart, PollsUntilAwakeOrTimesOutAfterTwelve)
{
    const TWakeCase& c = GetParam();
    // The first argument is for the uphole modem under test; the downhole one gets no delay.
    modems.SetRestartMs(c.restartMs, 0);
    modems.SetIgnoredPings(c.ignoredPings, 0);
    modems.SetPingReplies(c.ping, "*ping*");
    TModemBootloader engine = MakeEngine();
    ASSERT_NO_THROW(engine.SendFileToUH(Comm(), view, path));
    ASSERT_NO_THROW(engine.TrackTransferToDH(Comm(), view));
    const std::size_t mark = Lines().size();
    // Pings are counted as a difference, so those of earlier steps do not matter.
    const int pingsBefore = Count(modems.Commands(), 'P');
    auto expected = RestartPositions(true, c.failedPolls);
    if (c.wakes) {
        EXPECT_NO_THROW(engine.WaitUHRestart(Comm(), view));
        expected.push_back("P50 UH Modem firmware programmed");
    } else {
        try {
            engine.WaitUHRestart(Comm(), view);
            // A non-fatal failure, so the progress lines and ping count below are still compared.
            ADD_FAILURE() << "no exception";
        } catch (const EModemBootloader& e) {
            EXPECT_STREQ(e.what(), "Timed out waiting for modem to restart.\r\nCheck communication");
        }
    }
    EXPECT_EQ(LinesFrom(mark), expected);
    // The last ping prints no waiting line, whether it is answered or ends the wait. With 11
    // failed polls the countdown shows 20 to 0 and 12 pings go out.
    EXPECT_EQ(Count(modems.Commands(), 'P') - pingsBefore, c.failedPolls + 1);
}

// The cases cover a modem awake before the first poll, one that ignores three pings, one that does
// not restart, and one that is awake but answers in lower case, which counts as no answer.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ModemRestart,
    ::testing::Values(TWakeCase{"AwakeWithinTheFixedWait", 20000, 0, "*PING*", 0, true},
                      TWakeCase{"AwakeAfterThreePolls", 0, 3, "*PING*", 3, true},
                      TWakeCase{"Never", qvsim::TSimModems::NeverMs, 0, "*PING*", 11, false},
                      TWakeCase{"WrongCase", 0, 0, "*ping*", 11, false}),
    [](const ::testing::TestParamInfo<TWakeCase>& info) { return std::string(info.param.name); });

TEST_F(ModemBootloader, StatusNotAnsweredAfterTheUpdateFailsVerification)
{
    // The last argument keeps the modems from answering the status request after the update.
    modems.SetUpdateOutcome(2.105, 2.105, 0, 0, false);
    TModemBootloader engine = MakeEngine();
    ASSERT_NO_THROW(engine.SendFileToUH(Comm(), view, path));
    ASSERT_NO_THROW(engine.TrackTransferToDH(Comm(), view));
    try {
        // Called straight after tracking, without the restart waits, so the exception can only
        // come from the status request.
        engine.VerifyBootload(Comm(), view);
        FAIL() << "no exception";
    } catch (const EModemException& e) {
        EXPECT_STREQ(e.what(), "Modem State Not Received");
    }
}
