// The single exchanges of the firmware dialogue against the simulated uphole
// bootloader on the fake USB device and the manual clock: each failure's
// class, message and kept fields, the CRC check and the transfer reports.
#include <cstdio>
#include <memory>

#include <gtest/gtest.h>

#include "Telvinar/Bootloader/BootloaderExceptions.h"
#include "Telvinar/Bootloader/Crc32.h"
#include "Telvinar/Commander/BootloaderDialogue.h"
#include "core/Connections/ActiveConnection.h"
#include "core/Connections/ConnectionState.h"
#include "core/ViewFramework/ProgressView.h"
#include "platform/Clock.h"
#include "platform/ProgressSinks.h"
#include "platform/UiServices.h"
#include "tests/Telvinar/SimModemLink.h"
#include "tests/sim/lib/SimD2XXDevice.h"
#include "tests/sim/lib/SimModems.h"
#include "tests/sim/lib/SimTool.h"
#include "tests/support/FakeUiThread.h"
#include "tests/support/ScriptedDialogs.h"

namespace {

// Image lines of one length, as they go out.
const std::vector<std::string> ImageLines = {"0123456789ABCDEF\r\n", "FEDCBA9876543210\r\n", "00112233445566AA\r\n"};

class Bootloader : public SimModemLink {
protected:
    // The link has to be up before its port can be configured, so the base class comes first.
    void SetUp() override
    {
        SimModemLink::SetUp();
        // The image goes out as it stands.
        Comm().DisableOnesComplement();
    }


    // A failed ASSERT_TRUE returns from this helper only. The calling test carries on, with the
    // failure recorded.
    void SendText(const std::string& text)
    {
        ASSERT_TRUE(Comm().bTxChars(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    }

    // Every image line confirmed, then the CRC line with `crc`.
    void SendImageAndCrc(std::uint32_t crc)
    {
        // Starts at a value that is not a valid code, so the comparison with 0 shows that each
        // call has written it.
        std::int32_t code = -5;
        for (const auto& line : ImageLines) {
            SendText(line);
            // The confirmation of each line is read before the next line goes out; otherwise
            // replies would pile up and be taken for those of later lines.
            ASSERT_TRUE(Telvinar::ReadLineConfirmation(Comm(), code));
            EXPECT_EQ(code, 0);
        }
        // "CRC:", eight digits, the line end and the closing zero take 15 bytes, so 24 are enough.
        char text[24];
        std::snprintf(text, sizeof text, "CRC:%08X\r\n", crc);
        // The replies to the CRC line are left unread for the calling test.
        SendText(text);
    }

    // Covers all image lines including their line ends, but not the CRC line. It uses the
    // program's own Crc32, while the modem checks with the simulator's model, so a match compares
    // two separate calculations.
    static std::uint32_t ImageCrc(const TCrc32Parameters& parameters)
    {
        std::string all;
        for (const auto& line : ImageLines) all += line;
        return Crc32(reinterpret_cast<const std::uint8_t*>(all.data()), all.size(), parameters);
    }
};

}  // namespace

TEST_F(Bootloader, StartEntersReceiveMode)
{
    ASSERT_NO_THROW(Telvinar::StartBootloader(Comm()));
    EXPECT_TRUE(modems.InReceiveMode());
    EXPECT_EQ(modems.Commands(), "B");
}

TEST_F(Bootloader, StartAnsweredOtherwiseKeepsTheReplyWithItsClosingStar)
{
    modems.SetBootloaderReply("*Bootloader: busy*");
    try {
        Telvinar::StartBootloader(Comm());
        FAIL() << "no exception";
    } catch (const EBootloaderUnexpectedResponse& e) {
        // The message holds the reply without its opening star, while what was being attempted is
        // kept apart as the description.
        EXPECT_STREQ(e.what(), "Response: Bootloader: busy*");
        EXPECT_EQ(e.GetDescription(), "Unable to start bootloader");
    }
}

TEST_F(Bootloader, SilentBootloaderNamesTheAwaitedReply)
{
    // An empty reply makes the modem stay silent, so the wait has to run out.
    modems.SetBootloaderReply("");
    try {
        Telvinar::StartBootloader(Comm());
        FAIL() << "no exception";
    } catch (const EBootloaderNoResponse& e) {
        EXPECT_STREQ(e.what(), "Bootloader Response not received: Bootloader response");
    }
}

TEST_F(Bootloader, ConfirmationCodeLettersAndSilence)
{
    // One reply for each of the three lines below: an error code, something that is no number, and
    // silence.
    modems.SetLineReply(1, "*3*");
    modems.SetLineReply(2, "*x*");
    modems.SetLineReply(3, "");
    ASSERT_NO_THROW(Telvinar::StartBootloader(Comm()));
    std::int32_t code = 99;

    SendText(ImageLines[0]);
    try {
        Telvinar::ReadLineConfirmation(Comm(), code);
        FAIL() << "no exception";
    } catch (const EBootloaderConfirmationCode& e) {
        EXPECT_STREQ(e.what(), "Gbl File Corrupted. Error Code: 3");
        EXPECT_EQ(e.GetCode(), 3);
        // A single exchange does not know which line it confirms, so the number stays 0 here.
        // Exceptions that leave TModemBootloader carry the real one.
        EXPECT_EQ(e.GetLineNumberText(), "0");
    }
    // The code is handed to the caller before the exception is thrown.
    EXPECT_EQ(code, 3);

    SendText(ImageLines[1]);
    try {
        Telvinar::ReadLineConfirmation(Comm(), code);
        FAIL() << "no exception";
    } catch (const EUnexpectedBootloaderLine& e) {
        EXPECT_STREQ(e.what(), "Could not parse confirmation code");
        EXPECT_EQ(e.GetReply(), "x*");
        EXPECT_EQ(e.GetLineNumber(), 0);
    }
    // A reply that cannot be parsed sets the code to -1, so the 3 of the previous line does not
    // remain.
    EXPECT_EQ(code, -1);

    SendText(ImageLines[2]);
    // The inner handler checks the message and throws again, so that EXPECT_THROW can still check
    // the class.
    EXPECT_THROW(
        {
            try {
                Telvinar::ReadLineConfirmation(Comm(), code);
            } catch (const EBootloaderNoResponse& e) {
                EXPECT_STREQ(e.what(), "Bootloader Response not received: Line confirmation");
                throw;
            }
        },
        EBootloaderNoResponse);
    EXPECT_EQ(modems.ReceivedLines(), 3);
}

TEST_F(Bootloader, WholeTransferWithTheCrcOnTheTestsConstants)
{
    // These constants and those of the model below must stay equal, or the modem refuses the file.
    // What is not set here keeps its default on both sides.
    TCrc32Parameters parameters;
    parameters.Polynomial = 0x1EDC6F41;
    parameters.InitialValue = 0x12345678;
    parameters.ReflectInput = true;
    qvsim::TSimCrc32Model model;
    model.polynomial = 0x1EDC6F41;
    model.initial = 0x12345678;
    model.reflectInput = true;
    modems.SetCrcModel(model);
    auto replies = qvsim::TSimModems::DefaultAfterCrcReplies();
    replies.insert(replies.begin(), {"*erasing*", "*writing*"});  // chatter before the bootloader's line
    // The position counts the two replies inserted just before, so 6 lies ahead of what was
    // element 4 of the default list. A change to that list can move this reply out of the reports.
    replies.insert(replies.begin() + 6, "*DH link up*");          // between two reports
    modems.SetAfterCrcReplies(replies);

    ASSERT_NO_THROW(Telvinar::StartBootloader(Comm()));
    SendImageAndCrc(ImageCrc(parameters));
    EXPECT_TRUE(Telvinar::CheckUHFileReceived(Comm()));
    EXPECT_TRUE(modems.CrcMatched());

    // 0 means that the total is not known yet. The variable must live across the calls, because
    // the first report fixes it for the later ones.
    std::int32_t total = 0;
    std::string reply;
    std::vector<std::string> seen;
    // The limit of ten replies ends the loop if the completion message does not come.
    do {
        ASSERT_TRUE(Telvinar::ReadDHTransferProgress(Comm(), view, total, reply));
        seen.push_back(reply);
    } while (reply != "File transfer complete*" && seen.size() < 10);
    EXPECT_EQ(total, 1000);
    // 1000 fixes the total, then (1000 - 600) * 100 / 1000 and (1000 - 0) * 100 / 1000.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"P0 Sent 0% of file", "P40 Sent 40% of file", "P100 Sent 100% of file"}));
    EXPECT_NO_THROW(Telvinar::ConfirmTransferMatch(Comm()));
}

TEST_F(Bootloader, WrongCrcIsRefusedByTheModem)
{
    ASSERT_NO_THROW(Telvinar::StartBootloader(Comm()));
    // Flipping the lowest bit is enough for a mismatch, whatever the CRC is.
    SendImageAndCrc(ImageCrc(TCrc32Parameters{}) ^ 1u);
    // A refused CRC is a normal result, returned as false. An exception is kept for the case where
    // no bootloader line arrives at all, as in the next test.
    EXPECT_FALSE(Telvinar::CheckUHFileReceived(Comm()));
    EXPECT_FALSE(modems.CrcMatched());
    EXPECT_NE(software.Text().find("File Is Not Ok"), std::string::npos);
}

TEST_F(Bootloader, NoBootloaderLineAfterTheCrc)
{
    // Only chatter follows the CRC, so the search for the bootloader's line finds nothing.
    modems.SetAfterCrcReplies({"*erasing*"});
    ASSERT_NO_THROW(Telvinar::StartBootloader(Comm()));
    SendImageAndCrc(ImageCrc(TCrc32Parameters{}));
    try {
        Telvinar::CheckUHFileReceived(Comm());
        FAIL() << "no exception";
    } catch (const EModemBootloader&) {
        // This handler stands before the general one, so that the dialogue's own exception class
        // cannot pass as a plain std::runtime_error.
        FAIL() << "a plain exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "No Bootloader Message");
    }
}

// The replies sent after the CRC line, and the one that must end up in the exception.
struct TMatchCase {
    const char* name;
    std::vector<std::string> replies;
    std::string kept;  // the reply of EFileTransferToDH; "" for success
};

class MatchReplies : public Bootloader, public ::testing::WithParamInterface<TMatchCase> {};

TEST_P(MatchReplies, OnlyAWholeMatchAndTheAnnouncementPass)
{
    modems.SetAfterCrcReplies(GetParam().replies);
    ASSERT_NO_THROW(Telvinar::StartBootloader(Comm()));
    // The CRC value does not matter here, since only the scripted replies after it are read.
    SendImageAndCrc(0);
    if (GetParam().kept.empty()) {
        EXPECT_NO_THROW(Telvinar::ConfirmTransferMatch(Comm()));
        return;
    }
    try {
        Telvinar::ConfirmTransferMatch(Comm());
        FAIL() << "no exception";
    } catch (const EFileTransferToDH& e) {
        EXPECT_STREQ(e.what(), "File transfer to DH Failed.");
        EXPECT_EQ(e.GetReply(), GetParam().kept);
    }
}

// "No Match" and "Match failed" both contain the expected word, so only the whole reply may count.
// The last case shows that a match alone is not enough: the announcement after it must be right
// too.
INSTANTIATE_TEST_SUITE_P(
    Replies, MatchReplies,
    ::testing::Values(TMatchCase{"Match", {"*Match*", "*UH and DH will be programmed now*\n"}, ""},
                      TMatchCase{"NoMatch", {"*No Match*"}, "No Match*"},
                      TMatchCase{"MatchFailed", {"*Match failed*"}, "Match failed*"},
                      TMatchCase{"OtherAnnouncement", {"*Match*", "*Restarting*"}, "Restarting*"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RemainingBytes, FirstReportFixesTheTotalAndAFirstZeroLeavesItOpen)
{
    // The total starts open at 0, and the percentage at a value that shows whether the call has
    // written it.
    std::int32_t total = 0, percentage = -1;
    std::string detail;
    // A first report of 0 cannot serve as a total, as later percentages would be divided by it, so
    // the next report is still treated as the first.
    ASSERT_TRUE(Telvinar::ParseRemainingBytes("Remaining: 0 bytes*", total, percentage, detail));
    EXPECT_EQ(total, 0);
    EXPECT_EQ(percentage, 0);
    ASSERT_TRUE(Telvinar::ParseRemainingBytes("Remaining: 800 bytes*", total, percentage, detail));
    EXPECT_EQ(total, 800);
    EXPECT_EQ(detail, "Waiting for modem to start transferring data.");
    // Several blanks before the number are accepted. 800 - 200 = 600 bytes are done, and 600 * 100
    // / 800 = 75.
    ASSERT_TRUE(Telvinar::ParseRemainingBytes("Remaining:   200 bytes*", total, percentage, detail));
    EXPECT_EQ(percentage, 75);
    EXPECT_EQ(detail, "600 Bytes / 800 Bytes\r\n75 %");
    EXPECT_FALSE(Telvinar::ParseRemainingBytes("Remaining: many bytes*", total, percentage, detail));
    // A number without the word "bytes" is not a report.
    EXPECT_FALSE(Telvinar::ParseRemainingBytes("Remaining: 5*", total, percentage, detail));
}

struct TAwakeCase {
    const char* name;
    bool uphole;
    std::string reply;
    bool awake;
};

class AwakeTable : public Bootloader, public ::testing::WithParamInterface<TAwakeCase> {};

TEST_P(AwakeTable, OnlyTheModemsOwnCaseCounts)
{
    const TAwakeCase& c = GetParam();
    // The modem that is not asked stays silent, so a reply can only come from the one under test.
    modems.SetPingReplies(c.uphole ? c.reply : "", c.uphole ? "" : c.reply);
    EXPECT_EQ(Telvinar::IsModemAwake(Comm(), 1600, c.uphole), c.awake);
}

// The uphole modem must answer in upper case and the downhole modem in lower case. Each wrong-case
// entry is the other modem's proper answer, which must not be taken for this one's.
INSTANTIATE_TEST_SUITE_P(Pings, AwakeTable,
                         ::testing::Values(TAwakeCase{"Uphole", true, "*PING*", true},
                                           TAwakeCase{"UpholeWrongCase", true, "*ping*", false},
                                           TAwakeCase{"UpholeSilent", true, "", false},
                                           TAwakeCase{"Downhole", false, "*ping*", true},
                                           TAwakeCase{"DownholeWrongCase", false, "*PING*", false}),
                         [](const auto& info) { return std::string(info.param.name); });
