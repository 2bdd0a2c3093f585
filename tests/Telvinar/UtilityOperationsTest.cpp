// The shared classes' operations that only the modem utility uses: a log
// suspended while the firmware goes out, progress views of a bar with a
// label or a list, and the version texts of the tool's digest.
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "core/Connections/ConnectionState.h"
#include "core/Logging/LogFile.h"
#include "core/PacketModels/DigestHeaderModel.h"
#include "core/Packets/DigestHeaderPacket.h"
#include "core/ViewFramework/ProgressView.h"
#include "platform/Clock.h"
#include "platform/Regional.h"
#include "platform/UiServices.h"
#include "tests/core/Packets/ScriptedTool.h"
#include "tests/sim/lib/SimPackets.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/FakeUiThread.h"
#include "tests/support/RecordingSinks.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"

namespace {

// Waits until the writer has taken every queued line (dropped or written).
void Drain(TLogFile& log)
{
    while (log.QueuedCount() > 0) std::this_thread::yield();
}

// Builds the model from a simulated packet, so the texts are tested on the packet's layout. The
// version is in thousandths: 2105 stands for 2.105.
TDigestHeaderModel DigestModel(std::uint16_t versionX1000, std::uint16_t revision)
{
    qvsim::TSimDigest digest;
    digest.versionX1000 = versionX1000;
    digest.revision = revision;
    const qvsim::TBytes packet = qvsim::DigestPacket(digest, 2);
    return TDigestHeaderModel(packet.data(), packet.size());
}

// The scope holds pointers to the fake thread and the dialogs, so it is declared after them and
// destroyed before them. The view comes last and has the services in place for its whole life.
struct ProgressViews : ::testing::Test {
    TFakeUiThread ui;
    TScriptedDialogs dialogs;
    qvp::TUiServicesScope services{&ui, &dialogs};
    TProgressView view;
};

}  // namespace

// Suspensions are not counted: the second one adds no marker, and a single resume ends both. The
// three lines logged in between are dropped, not kept for later.
TEST(LogSuspension, TwoSuspendsThreeLinesOneResumeLeaveOneMarkerEach)
{
    TTempDir dir;
    TLogFile log;
    log.Open(dir / "comm.txt");
    log.Raw("before");
    // The writer must have taken "before" while logging is still on; a line still in the queue
    // could otherwise fall under the suspension.
    Drain(log);
    log.DisableLogging();
    log.DisableLogging();
    log.Raw("line one");
    log.Info("line two", "Bootloader", 1);
    log.Traffic("4D 4F 44", "TSerialConn::bTxChars");
    // Lets the writer take the three lines while the log is still suspended, so that none of them
    // is left in the queue when logging resumes.
    Drain(log);
    log.ResumeLogging();
    log.Raw("after");
    log.Stop();
    // Compares the whole file, so a doubled marker or a line that slipped through fails the test.
    // The plus and minus signs are what opening and stopping the log write.
    EXPECT_EQ(ReadFileBytes(dir / "comm.txt"),
              "+\r\nbefore\r\n====== LOGGING DISABLED ======\r\n====== LOGGING  ENABLED ======\r\nafter\r\n-");
}

// The link passes the calls on to the communication log it was built with. Both markers must be
// there in order, and the software log must hold neither.
TEST(LogSuspension, TheLinkSuspendsAndResumesItsCommunicationLog)
{
    qvp::TManualClock clock{1'000};
    qvp::TClockOverride useClock{clock};
    TCapturedLog software;
    TCapturedLog comm;
    TConnectionState state{software, comm};
    TScriptedTool link{comm, state};
    link.DisableLogging();
    EXPECT_TRUE(comm.Log().IsSuspended());
    link.ResumeLogging();
    EXPECT_FALSE(comm.Log().IsSuspended());
    const std::string text = comm.Text();
    const auto disabled = text.find("====== LOGGING DISABLED ======\r\n");
    const auto enabled = text.find("====== LOGGING  ENABLED ======\r\n");
    ASSERT_NE(disabled, std::string::npos) << text;
    ASSERT_NE(enabled, std::string::npos) << text;
    EXPECT_LT(disabled, enabled);
    EXPECT_EQ(software.Text().find("LOGGING"), std::string::npos) << "the software log is not touched";
}

TEST_F(ProgressViews, BarWithLabelAndBarWithListBothFollowEveryLine)
{
    auto labelBar = std::make_shared<TRecordingBar>();
    auto label = std::make_shared<TRecordingLabel>();
    auto listBar = std::make_shared<TRecordingBar>();
    auto list = std::make_shared<TRecordingList>(5);
    view.RegisterView("Bootloader", labelBar, label);
    view.RegisterView("Main", listBar, list);
    // The lines are sent from a worker thread, as a running sequence would send them. Joining it
    // first means that both calls have returned before the sinks are read.
    std::thread([&] {
        view.Start("Sending image.");
        view.Progress(40, "40 Lines / 100 Lines");
    }).join();
    // The position comes from the number passed to Progress, not from the text: 40 is given on its
    // own, beside "40 Lines / 100 Lines".
    EXPECT_EQ(labelBar->Position(), 40);
    EXPECT_EQ(listBar->Position(), 40);
    EXPECT_EQ(label->History(), (std::vector<std::string>{"Sending image.", "40 Lines / 100 Lines"}));
    EXPECT_EQ(list->Lines(), (std::vector<std::string>{"Sending image.", "40 Lines / 100 Lines"}));
}

// The name is the key, and the first registration keeps it. The second is ignored as a whole: its
// list gets no line and its bar stays at 0, while the first label still follows.
TEST_F(ProgressViews, ASecondViewUnderOneNameIsIgnored)
{
    auto first = std::make_shared<TRecordingLabel>();
    auto secondList = std::make_shared<TRecordingList>(5);
    auto secondBar = std::make_shared<TRecordingBar>();
    view.RegisterView("Main", std::make_shared<TRecordingBar>(), first);
    view.RegisterView("Main", secondBar, secondList);
    std::thread([&] { view.Progress(70, "Update Status"); }).join();
    EXPECT_EQ(first->Text(), "Update Status");
    EXPECT_TRUE(secondList->Appended().empty());
    EXPECT_EQ(secondBar->Position(), 0);
}

// The firmware text is the version divided by 1000 with three decimals, so 1 gives 0.001 and the
// largest value, 65535, gives 65.535. The revision is padded to two digits but not cut: 7 gives
// 07, and 65535 stays whole.
TEST(DigestTexts, FirmwareAndHardwareVersionTable)
{
    struct Case {
        std::uint16_t version;
        std::uint16_t revision;
        const char* firmware;
        const char* hardware;
    } const cases[] = {
        {2105, 7, "2.105", "07"}, {1000, 12, "1.000", "12"}, {0, 0, "0.000", "00"}, {65535, 9, "65.535", "09"},
        {2100, 10, "2.100", "10"}, {1, 65535, "0.001", "65535"},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, since all rows share the same two checks.
        SCOPED_TRACE(std::to_string(c.version) + "/" + std::to_string(c.revision));
        const TDigestHeaderModel model = DigestModel(c.version, c.revision);
        EXPECT_EQ(model.GetFirmwareVersionText(), c.firmware);
        EXPECT_EQ(model.GetHardwareVersionText(), c.hardware);
    }
}

// The value is first rounded to seven significant digits and then written with the decimals asked
// for. So 10007.543 becomes 10007.54 and prints as 10007.540, and 1234567.8 becomes 1234568 and
// prints as 1234568.00. Rounding straight to the decimals would give 10007.543 for the first.
TEST(DigestTexts, FormatFixedRoundsToSevenSignificantDigitsFirst)
{
    struct Case {
        double value;
        int decimals;
        const char* text;
    } const cases[] = {
        {10007.543, 3, "10007.540"}, {2.105, 3, "2.105"},          {1234567.8, 2, "1234568.00"},
        {0.123456789, 9, "0.123456800"}, {-10007.546, 3, "-10007.550"}, {7.0, 0, "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TDigestHeaderModel::FormatFixed(c.value, c.decimals), c.text);
    }
    // Stays in force to the end of the test, so it comes after the table, whose texts expect a
    // point. The firmware text follows the separator too.
    qvp::TDecimalSeparatorOverride comma(',');
    EXPECT_EQ(TDigestHeaderModel::FormatFixed(10007.543, 3), "10007,540");
    EXPECT_EQ(DigestModel(2105, 7).GetFirmwareVersionText(), "2,105");
}

// Both texts are empty before the first request and stay empty after one that fails; they fill
// once a packet has been decoded.
TEST(DigestTexts, PacketTextsAreEmptyUntilAPacketIsDecoded)
{
    qvp::TManualClock clock{1'000};
    qvp::TClockOverride useClock{clock};
    TCapturedLog software;
    TCapturedLog comm;
    TCapturedLog packets;
    TConnectionState state{software, comm};
    state.SetDirect();
    TScriptedTool tool{comm, state};
    tool.SetReadBinary();
    TDigestHeaderPacket request(software, packets);
    EXPECT_EQ(request.GetFirmwareVersionText(), "");
    EXPECT_EQ(request.GetHardwareVersionText(), "");

    EXPECT_FALSE(request.Request(tool, 1)) << "a tool that stays silent";
    EXPECT_EQ(request.GetFirmwareVersionText(), "");
    EXPECT_EQ(request.GetHardwareVersionText(), "");

    qvsim::TSimDigest digest;
    digest.versionX1000 = 2105;
    digest.revision = 7;
    // The answer is handed to the link before the request is made, because Request runs on this
    // same thread and nothing else could send it meanwhile.
    tool.Send(qvsim::DigestPacket(digest, 2));
    ASSERT_TRUE(request.Request(tool, 1));
    EXPECT_EQ(request.GetFirmwareVersionText(), "2.105");
    EXPECT_EQ(request.GetHardwareVersionText(), "07");
}
