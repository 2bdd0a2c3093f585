// Serial devices plugged in and pulled out while the program runs (the fake
// device watcher), and the small connection and modem actions.
#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Actions/ConnectionActions/ReconnectAction.h"
#include "core/Actions/ModemActions/ModemResetAction.h"
#include "core/Actions/ModemActions/ModemStatusAction.h"
#include "core/Logging/LogManager.h"
#include "platform/MessageBoxCodes.h"
#include "platform/SerialDevicePath.h"
#include "tests/core/LongProgress/AutoConnect/AutoConnectRig.h"
#include "tests/core/ToolThread/ToolThreadFixture.h"
#include "tests/support/EnvironmentOverride.h"
#include "tests/support/FakeDeviceWatcher.h"
#include "tests/support/SimModemsOverUsb.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// These texts were shown, in this order, among others.
void ExpectInOrder(const std::vector<std::string>& texts, const std::vector<std::string>& wanted)
{
    // The search cursor moves only forward: each wanted text is looked for from the place where
    // the previous one was found, and other texts in between are skipped. An empty wanted list
    // passes.
    auto at = texts.begin();
    for (const auto& text : wanted) {
        at = std::find(at, texts.end(), text);
        // A failed ASSERT returns from this helper only, so the calling test goes on with its next
        // line. It also stops the loop before the search would go on from the end.
        ASSERT_NE(at, texts.end()) << "missing or out of order: " << text;
    }
}

}  // namespace

// Runs the tool thread against a fake watcher and records each progress window the host is asked
// to show. Tests call Begin first, since nothing here builds the thread before that.
class DeviceChanges : public ToolThreadBase {
protected:
    TFakeDeviceWatcher watcher;
    TRecordingLongProgressSink window{h.progress.ui};
    // The tick of the latest window opening, 0 until there is one. A second window would overwrite
    // it, so a test that uses it also checks formsShown.
    std::atomic<std::uint64_t> formShownMs{0};
    std::atomic<int> formsShown{0};
    // Stands in for the real window. The time is taken before FormActivate, so it marks the
    // opening and not the end, and the sink is attached for the length of that call alone.
    TFunctionLongProgressHost host{[this](TLongProgress& operation) {
        formShownMs = qvp::Clock().TickMs();
        ++formsShown;
        operation.SetSink(&window);
        operation.FormActivate();
        operation.SetSink(nullptr);
    }};

    // The tool thread following the watcher; the link opened or not.
    void Begin(ELink kind, bool open)
    {
        // Both branches must leave thread set, because the data folder and the watcher are given
        // to it afterwards. The second branch builds the clock, link and thread without opening
        // the link, so a test can see what makes the program connect.
        if (open) {
            Open(kind);
        } else {
            clock = std::make_unique<TLinkClock>(kind);
            link = std::make_unique<TSimToolLink>(kind);
            thread = std::make_unique<TQVToolThread>(h.main, &terminal, h.packetsLog, h.commLog);
        }
        thread->ConnectionManager().SetDataFolder((h.folder.Path() / "data").string());
        thread->WatchDevices(&watcher);
    }
    // A test may have reset the thread itself, as the one that reads the log does, hence the null
    // check.
    void TearDown() override
    {
        // The watcher goes before the thread that follows it.
        if (thread) thread->WatchDevices(nullptr);
        ToolThreadBase::TearDown();
    }
};

TEST_F(DeviceChanges, SerialDeviceArrivingWhileDisconnectedSettlesFiveSecondsThenConnects)
{
    Begin(ELink::Usb, false);
    ASSERT_FALSE(thread->IsConnected());
    const std::uint64_t arrived = qvp::Clock().TickMs();
    watcher.Arrive("/dev/ttyUSB0");
    // The connecting is done on the tool thread, so the test polls for the last text it expects.
    // Once that is there, the earlier ones are recorded too and can be checked without waiting.
    ASSERT_TRUE(WaitUntil([&] { return h.ProgressHas("Connection established."); }));

    EXPECT_EQ(formsShown.load(), 1);
    EXPECT_GE(formShownMs.load() - arrived, 5000u) << "the device settles 5 s before the window opens";
    // Each second from 4 down to 1 needs its own text, with the singular "second" at 1. The
    // auto-connect may start only after the countdown.
    ExpectInOrder(h.ProgressTexts(), {"Device Added", "Waiting for tool to finish connecting.", "Waiting: 4 seconds.",
                                      "Waiting: 3 seconds.", "Waiting: 2 seconds.", "Waiting: 1 second.",
                                      "Starting auto-connect.", "Finished auto-connect.", "Connection established."});
    EXPECT_TRUE(thread->IsConnected());
    EXPECT_TRUE(h.tool.IsInfoValid());
    const auto lines = window.Lines();
    // The window's lines carry a leading letter before the text, here S; the progress texts
    // checked above do not.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "SConnection established."), lines.end());
}

TEST_F(DeviceChanges, OtherDevicesAndArrivalsOnAnOpenLinkStartNothing)
{
    Begin(ELink::Usb, true);
    watcher.Announce(qvp::EDeviceChange::Arrival, "/dev/bus/usb/001/004");
    // This must be checked before the serial arrival below, because the texts pile up and "Device
    // Added" would then be found.
    EXPECT_FALSE(h.ProgressHas("Device Added")) << "a device that is no serial port is only logged";
    watcher.Arrive("/dev/ttyUSB1");
    // There is no wait here: the text has to be shown by the time Arrive returns. Only work passed
    // to the tool thread needs the flush further down.
    EXPECT_TRUE(h.ProgressHas("Device Added"));
    watcher.Remove("/dev/ttyUSB1");
    EXPECT_TRUE(h.ProgressHas("Device Removed"));
    OnToolThread([] {});  // everything queued before has run
    EXPECT_EQ(formsShown.load(), 0) << "the link was open: no auto-connect";
    EXPECT_TRUE(thread->IsConnected()) << "another device went: the link stays";
    EXPECT_FALSE(h.ProgressHas("Disconnected"));
    // The tool thread is ended before the log is read, so none of its entries can still be on the
    // way.
    thread.reset();
    EXPECT_NE(h.log.Text().find("Device Added"), std::string::npos);
}

TEST_F(DeviceChanges, PullingTheOpenPortStopsTheReadAndTheToolThreadClosesTheLink)
{
    Begin(ELink::Pty, true);
    const std::string port = link->PortName();
    ASSERT_EQ(Link().PortName(), port);
    // The promise is shared with the action, so it stays alive until both the test and the action
    // have let go of it.
    auto reading = std::make_shared<std::promise<void>>();
    std::future<void> started = reading->get_future();
    // Both flags start at the opposite of what is expected below, so an action that did not get
    // that far fails the test.
    std::atomic<bool> got{true}, openAfterRead{false};
    std::atomic<std::uint64_t> readMs{0};
    thread->Push(std::make_unique<TTestAction>([&, reading] {
        const std::uint64_t from = qvp::Clock().TickMs();
        // Signalled from inside the action, so the port is pulled while the tool thread is busy
        // with it and cannot yet take up the closing of the link.
        reading->set_value();
        // Nothing comes: only the stop flag can end this wait early.
        got = Link().bRxUntilChar('Z', 600000);
        readMs = qvp::Clock().TickMs() - from;
        // Sampled before the action returns, so the tool thread has had no chance to run anything
        // else since the read ended.
        openAfterRead = Link().bIsConnected();
        return true;
    }));
    ASSERT_EQ(started.wait_for(std::chrono::seconds(90)), std::future_status::ready);
    watcher.Remove(port);
    ASSERT_TRUE(WaitUntil([&] { return h.ProgressHas("Disconnected from tool."); }));

    EXPECT_FALSE(got.load());
    EXPECT_LT(readMs.load(), 600000u) << "the read gave up on the stop flag";
    EXPECT_TRUE(openAfterRead.load()) << "the link was not closed under the read";
    EXPECT_FALSE(thread->IsConnected());
    ExpectInOrder(h.ProgressTexts(), {"Device Removed", "Disconnected", "Disconnected from tool."});
    // An empty action as a flush: whatever the removal still had queued has run, and the link must
    // not have come back.
    OnToolThread([] {});
    EXPECT_FALSE(thread->IsConnected());
}

TEST(AutoConnectWindow, SerialDeviceArrivingWhileAFailedResultShowsClosesTheWindow)
{
    TAutoConnectRig rig(ETopology::UsbWireline);
    TFakeDeviceWatcher watcher;
    rig.manager->SetDeviceWatcher(&watcher);
    rig.modems.SetLineState("OPEN");
    // Answers are scripted before the run, because the question comes up inside RunAction.
    rig.recorder.dialogs.Press(qvp::answer::No);  // no modem utility
    std::vector<std::string> beforeArrival;
    rig.WhileShown = [&](TLongProgress&) {
        // A snapshot of the lines with the failed result already showing. The two calls after it
        // must leave it unchanged, and the arrival that follows must add exactly one line to it.
        beforeArrival = rig.Lines();
        watcher.Announce(qvp::EDeviceChange::Arrival, "/dev/bus/usb/002/007");
        watcher.Remove("/dev/ttyUSB4");
        EXPECT_EQ(rig.Lines(), beforeArrival) << "removals and other devices are ignored";
        EXPECT_EQ(rig.window.CloseRequests(), 0);
        watcher.Arrive("/dev/ttyUSB4");
    };
    rig.RunAction();
    EXPECT_EQ(rig.window.CloseRequests(), 1);
    const auto lines = rig.Lines();
    ASSERT_EQ(lines.size(), beforeArrival.size() + 1);
    EXPECT_EQ(lines.back(), "SNew device added.");
    // The callback refers to locals that are destroyed before the rig, so it is dropped once its
    // work is done.
    rig.WhileShown = nullptr;
    // The window is gone: a later arrival reaches nothing.
    watcher.Arrive("/dev/ttyUSB5");
    EXPECT_EQ(rig.Lines().size(), lines.size());
}

TEST(AutoConnectWindow, SerialDeviceArrivingDuringARunOnlyAddsALine)
{
    TAutoConnectRig rig(ETopology::UsbTool);
    TFakeDeviceWatcher watcher;
    rig.manager->SetDeviceWatcher(&watcher);
    TEnvironmentOverride documents("XDG_DOCUMENTS_DIR", (rig.folder.Path() / "docs").string());
    TLogManager& logs = TLogManager::Instance();
    logs.Start((rig.folder.Path() / "logbase").string());
    // Fatal flags and the tool log: its message box comes while the run goes on.
    rig.SetDigestFlags(0xFFFFFFFEu);
    rig.recorder.dialogs.Press(qvp::answer::Ok);
    // The answers are used in the order they were pressed: Ok for the first box, Yes for the next.
    rig.recorder.dialogs.Press(qvp::answer::Yes);
    rig.window.OnMessageClosed = [&] { watcher.Arrive("/dev/ttyUSB9"); };
    const bool up = rig.RunAction();
    // The log manager is shared by the whole process. It is stopped before the first ASSERT,
    // because a failed one leaves the test at once and would leave the logs running for the next
    // test.
    logs.StopLogs();
    ASSERT_TRUE(up);
    const auto lines = rig.WorkerLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "SNew device added."), 1);
    EXPECT_EQ(rig.window.CloseRequests(), 1) << "only the success closes the window";
    EXPECT_TRUE(rig.tool.IsInfoValid());
}

// The small actions on a link of their own (the tool alone, or behind the
// modems, on the USB wireline interface), with the log manager's software log.
class SmallActions : public TSimModemsOverUsb {
protected:
    // The folder must stay declared before qvTool, whose initializer builds its data path from it.
    TTempDir folder;
    TProgressRecorder recorder;
    TQVTool qvTool{(folder.Path() / "data").string()};

    void SetUp() override
    {
        TSimModemsOverUsb::SetUp();
        TLogManager::Instance().Start((folder.Path() / "logs").string());
    }
    // Runs before the members are destroyed, so the logs are closed while their folder still
    // exists. After a test that read the log this is a second stop.
    void TearDown() override { TLogManager::Instance().StopLogs(); }
    // The tool alone at the cable end: a direct link.
    void PlugToolAlone()
    {
        Plug(tool);
        State().SetDirect();
    }
    // The software log as written so far.
    std::string SoftwareLogText()
    {
        // Stops the logs to have the file complete, so call it after the last action of interest,
        // or start the logs again as the reconnect loop does. The file name is fetched while the
        // log is still running.
        TLogManager& logs = TLogManager::Instance();
        const std::string file = logs.SoftwareLog().GetFileName();
        logs.StopLogs();
        return ReadFileBytes(file);
    }
    std::string LastProgress() const
    {
        const auto texts = recorder.Texts();
        // With no progress at all this gives an empty string, so the caller's comparison fails in
        // plain words instead of reading the back of an empty vector.
        return texts.empty() ? std::string() : texts.back();
    }
};

TEST_F(SmallActions, ReconnectOnAnOpenLinkOpensNothingAndWarns)
{
    ASSERT_TRUE(Comm().bIsConnected());
    TReconnectAction action(&Comm(), &recorder.view, &qvTool);
    // Finding the link already open counts as success: the action returns true and shows the usual
    // text, and only the log tells the two apart.
    EXPECT_TRUE(action.Run());
    EXPECT_EQ(LastProgress(), "Connection established.");
    const std::string log = SoftwareLogText();
    EXPECT_NE(log.find(":Warn:Tool Already Connected"), std::string::npos) << log;
    EXPECT_EQ(log.find("Tool Reconnected"), std::string::npos);
}

TEST_F(SmallActions, ReconnectLogsReconnectedOnlyWhenTheLinkOpened)
{
    struct TCase {
        bool device;  // the interface still plugged in
        const char* line;
    };
    // The order of the cases matters: the second one destroys the USB interface, and nothing plugs
    // it in again.
    for (const TCase c : {TCase{true, "Connection established."}, TCase{false, "Connection failed to complete."}}) {
        SCOPED_TRACE(c.line);
        // Each case logs into a folder of its own, since reading the log at the end of a pass
        // stops the logs.
        TLogManager::Instance().Start((folder.Path() / (c.device ? "logs1" : "logs0")).string());
        ASSERT_TRUE(Comm().bDisconnect());
        if (!c.device) usb.reset();
        TReconnectAction action(&Comm(), &recorder.view, &qvTool);
        EXPECT_EQ(action.Run(), c.device);
        EXPECT_EQ(Comm().bIsConnected(), c.device);
        EXPECT_EQ(LastProgress(), c.line);
        const std::string log = SoftwareLogText();
        EXPECT_NE(log.find("Reconnect Tool"), std::string::npos);
        EXPECT_EQ(log.find("Tool Reconnected") != std::string::npos, c.device) << log;
    }
}

TEST_F(SmallActions, ModemActionsOnADirectLinkSendNothing)
{
    PlugToolAlone();
    // Drops what setting up the link has sent, so the final check sees the bytes of the two
    // actions alone.
    usb->ClearHostBytes();
    TModemStatusAction status(&Comm(), &recorder.view, &qvTool);
    // Having no modem to ask is not a failure: Run returns true, unlike the refusal during a
    // measurement, which returns false.
    EXPECT_TRUE(status.Run());
    EXPECT_EQ(LastProgress(), "Modem not connected.");
    TModemResetAction reset(&Comm(), &recorder.view, &qvTool);
    EXPECT_TRUE(reset.Run());
    EXPECT_EQ(LastProgress(), "Modem not connected.");
    EXPECT_TRUE(usb->HostBytes().empty()) << "no \"+++\" or anything else on the wire";
}

TEST_F(SmallActions, ModemStatusOnALinkOfUnknownKindReadsBothModems)
{
    // As a serial port opens: its kind is not known until the modems answer.
    State().SetUnknown();
    TModemStatusAction status(&Comm(), &recorder.view, &qvTool);
    EXPECT_TRUE(status.Run());
    EXPECT_EQ(LastProgress(), "Modem status received.");
    EXPECT_EQ(modems.Commands(), "S");
    // The answer also settles the link's kind, which was unknown when the action began.
    EXPECT_TRUE(State().IsModem());
    EXPECT_NE(SoftwareLogText().find("Received Modem Status"), std::string::npos);
}

TEST_F(SmallActions, ModemActionsAreRefusedDuringAWirelineMeasurement)
{
    qvTool.StartSurvey(true);
    qvTool.StartWirelineMeasurement(60);
    // Without this the refusals below could have another cause. The modems are still in place
    // here, as PlugToolAlone was not called.
    ASSERT_TRUE(qvTool.IsMeasuring());
    TModemResetAction reset(&Comm(), &recorder.view, &qvTool);
    EXPECT_FALSE(reset.Run());
    EXPECT_EQ(LastProgress(), "Can't reset modem during a measurement.");
    TModemStatusAction status(&Comm(), &recorder.view, &qvTool);
    EXPECT_FALSE(status.Run());
    EXPECT_EQ(LastProgress(), "Can't get modem status during a measurement.");
    EXPECT_EQ(modems.Commands(), "");
}

TEST(SerialDevicePath, OnlyTerminalDevicesCountAsSerialPorts)
{
    struct TCase {
        const char* path;
        bool serial;
    };
    // The refused paths each break one rule: "/dev/tty" and "/dev/pts/" have nothing after the
    // prefix, "/dev/ttyUSB0/../sda" starts well but leads to another device, and
    // "/tmp/dev/ttyUSB0" has the prefix in the wrong place.
    for (const TCase c : {TCase{"/dev/ttyUSB0", true}, TCase{"/dev/ttyACM3", true}, TCase{"/dev/ttyS0", true},
                          TCase{"/dev/pts/7", true}, TCase{"/dev/bus/usb/001/004", false}, TCase{"/dev/tty", false},
                          TCase{"/dev/pts/", false}, TCase{"COM3", false}, TCase{"", false},
                          TCase{"/dev/ttyUSB0/../sda", false}, TCase{"/tmp/dev/ttyUSB0", false}}) {
        EXPECT_EQ(qvp::IsSerialDevicePath(c.path), c.serial) << c.path;
    }
}

TEST_F(DeviceChanges, ConnectInTheConnectionDialogRunsTheAutoConnectWindow)
{
    Begin(ELink::Usb, false);
    // The dialog's answer is scripted before the command is queued, because the tool thread may
    // bring the dialog up at once.
    h.mainDialogs.AnswerConnectionOptions(IMainDialogs::CodeConnect);
    thread->QueueConnectionCommand();
    ASSERT_TRUE(WaitUntil([&] { return h.ProgressHas("Auto Connect Finished"); }));
    EXPECT_EQ(formsShown.load(), 1);
    EXPECT_TRUE(thread->IsConnected());
    EXPECT_TRUE(h.tool.IsInfoValid());
}

TEST_F(DeviceChanges, QueuedConnectionAndModemActionsRunOnTheToolThread)
{
    Begin(ELink::Usb, false);
    thread->QueueAutoConnect();
    ASSERT_TRUE(WaitUntil([&] { return h.ProgressHas("Finished auto-connect."); }));
    EXPECT_EQ(formsShown.load(), 1);
    ASSERT_TRUE(thread->IsConnected());
    // The tool on its own USB interface: a direct link, so no modems to ask.
    link->served->usb->ClearHostBytes();
    thread->QueueModemStatus();
    thread->QueueModemReset();
    // The link is open by now, so reconnecting only reports it. That is why the check for an empty
    // wire can cover all three actions.
    thread->QueueReconnect();
    OnToolThread([] {});
    ExpectInOrder(h.ProgressTexts(), {"Modem not connected.", "Modem not connected.", "Connection established."});
    EXPECT_TRUE(link->served->usb->HostBytes().empty());
}

TEST_F(DeviceChanges, OffsetWizardRunsForItsKindThenTheSettingsAreSavedAndShownAgain)
{
    Begin(ELink::Usb, true);
    // The settings file must be absent at first, or finding it later would not prove that the
    // wizard's run wrote it.
    ASSERT_FALSE(fs::exists(h.settings.IniFilePath()));
    thread->QueueToolFaceOffset();
    OnToolThread([] {});
    std::vector<std::pair<TScriptedMainDialogs::EKind, int>> shown;
    for (const auto& s : h.mainDialogs.Shown())
        if (s.Kind == TScriptedMainDialogs::EKind::OffsetWizard || s.Kind == TScriptedMainDialogs::EKind::OffsetSettings)
            shown.emplace_back(s.Kind, s.Mode);
    // Other dialogs are filtered out above, so this compares the exact sequence: one wizard of the
    // queued kind, then the settings once.
    EXPECT_EQ(shown, (std::vector<std::pair<TScriptedMainDialogs::EKind, int>>{
                         {TScriptedMainDialogs::EKind::OffsetWizard, IMainDialogs::OffsetToolFace},
                         {TScriptedMainDialogs::EKind::OffsetSettings, -1}}));
    ExpectInOrder(h.ProgressTexts(), {"Updating offset setting.", "Finished with offset setting."});
    EXPECT_TRUE(fs::exists(h.settings.IniFilePath())) << "the settings file is written after the wizard";

    // During a wireline measurement the wizard is refused.
    StartMeasurement(LongMeasurementSeconds);
    thread->QueueInclinationOffset();
    OnToolThread([] {});
    EXPECT_TRUE(h.ProgressHas("Offsets can't be changed during a measurement."));
    // Counts the wizards since the start of the test, each match adding 1. The tool face wizard
    // gives 1; had the inclination wizard been let through, it would be 2.
    std::size_t wizards = 0;
    for (const auto& s : h.mainDialogs.Shown()) wizards += s.Kind == TScriptedMainDialogs::EKind::OffsetWizard;
    EXPECT_EQ(wizards, 1u);
}
