// A whole firmware update over a pseudo-terminal to the simulated modems on
// a scaled clock: the bytes the uphole bootloader took and every progress
// line of the five steps. The scale leaves each modem reply ample real time.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Telvinar/Bootloader/ModemBootloader.h"
#include "core/Connections/ActiveConnection.h"
#include "core/Connections/ConnectionState.h"
#include "core/ViewFramework/ProgressView.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"
#include "tests/Telvinar/FirmwareImages.h"
#include "tests/sim/lib/SimModems.h"
#include "tests/sim/lib/SimTool.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/FakeUiThread.h"
#include "tests/support/ProgressLineRecorder.h"
#include "tests/support/ScaledClock.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/SimLink.h"
#include "tests/support/TempDir.h"

TEST(ModemBootloaderOverPty, FullUpdateSendsTheImageThenItsOwnCrcLineAndPostsEveryPosition)
{
    // 25 s of restart wait in 2.5 s; a 1600 ms wake-up poll has 160 ms.
    TScaledClock scaled(0.1);
    TFakeUiThread ui;
    TScriptedDialogs dialogs;
    qvp::TUiServicesScope services{&ui, &dialogs};
    TProgressView view;
    auto recorder = std::make_shared<TProgressLineRecorder>();
    view.RegisterView("modem", recorder, std::static_pointer_cast<qvp::ILabelSink>(recorder));

    qvsim::TSimTool tool;
    qvsim::TSimModems modems(tool);
    // The pty hands bytes over late by a few scaled milliseconds: the modems
    // measure the escape guard with room for that (the exact guard is checked
    // over USB on the manual clock).
    modems.SetGuardMs(1500);
    modems.SetReadyPair("FSK");
    modems.SetUpdateOutcome(2.105, 2.106, 0, 0);
    TSimLink served(modems);

    TTempDir dir;
    const TTestImage image(40);
    const std::string path = image.Write(dir, "FSK");

    TCapturedLog software, comm;
    TActiveConnection active(comm, software);
    ASSERT_TRUE(served.Connect(active));
    ICommunicator& link = active.GetCommunicator();
    TModemState& state = active.ConnectionState().ModemCommunicator();

    TModemBootloader engine(state, TGblCrcSettings());
    ASSERT_NO_THROW(engine.SendFileToUH(link, view, path));
    ASSERT_NO_THROW(engine.TrackTransferToDH(link, view));
    ASSERT_NO_THROW(engine.WaitUHRestart(link, view));
    ASSERT_NO_THROW(engine.WaitDHRestart(link, view));
    const std::size_t beforeVerify = recorder->Texts().size();
    ASSERT_NO_THROW(engine.VerifyBootload(link, view));

    EXPECT_EQ(modems.ReceivedImage(), image.body);
    EXPECT_EQ(modems.ReceivedCrcLine(), image.crcLine);
    EXPECT_TRUE(modems.CrcMatched());

    std::vector<std::string> expected = SendToUpholeLines(image.LineCount());
    for (const auto& part : {TransferToDownholeLines(), RestartedLines(true, 0), RestartedLines(false, 0)})
        expected.insert(expected.end(), part.begin(), part.end());
    const auto texts = recorder->Texts();
    ASSERT_GE(texts.size(), beforeVerify);
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(beforeVerify)),
              expected);
    EXPECT_EQ(texts[beforeVerify], "M Updating modem status");
    EXPECT_EQ(state.UpholeFirmwareText(), "2.105");
    EXPECT_EQ(state.DownholeFirmwareText(), "2.106");
    EXPECT_EQ(state.GetUHBootloaderResultText(), "Success 0");
}
