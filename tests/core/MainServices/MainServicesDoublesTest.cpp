// The stand-ins for the main window that the tool operations are tested
// with behave as the window does where the operations rely on it: the
// connection options switch the link before their code is read, a depth
// step is made on the user-interface thread, events are kept in order.
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/MainServices/ConnectionOptionsTarget.h"
#include "platform/UiServices.h"
#include "tests/support/FakeUiThread.h"
#include "tests/support/RecordingDepthPresenter.h"
#include "tests/support/RecordingMainPresenter.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedMainDialogs.h"

namespace {

// Logs link and power changes as text in the order they arrive, so a test can compare the whole
// sequence at once. The power setter also stores its two values, which the getters then hand back.
class TTarget : public IConnectionOptionsTarget {
public:
    bool IsSerialConnection() override { return false; }
    std::string ConnectionPortName() override { return {}; }
    void UseD2XXConnection() override { Calls.push_back("usb"); }
    void UseSerialConnection(const std::string& port) override { Calls.push_back("serial " + port); }
    bool GetWantedPower() override { return Power; }
    bool GetWantedLowPower() override { return Low; }
    void SetWantedPower(bool power, bool low) override
    {
        Power = power;
        Low = low;
        // Both states are spelled out: power on with low set gives "power on low", power off with
        // low clear gives "power off high".
        Calls.push_back(std::string("power ") + (power ? "on" : "off") + (low ? " low" : " high"));
    }
    std::vector<std::string> Calls;
    bool Power = true, Low = false;
};

}  // namespace

TEST(MainServicesDoubles, ConnectionOptionsSwitchTheLinkBeforeTheirCode)
{
    TScriptedMainDialogs dialogs;
    TScriptedMainDialogs::TConnectionAnswer serial;
    serial.Code = IMainDialogs::CodeToolDigest;
    serial.Link = TScriptedMainDialogs::ELink::Serial;
    serial.Port = "/dev/ttyUSB1";
    TScriptedMainDialogs::TConnectionAnswer power;
    power.Code = IMainDialogs::CodeUpdatePower;
    power.Link = TScriptedMainDialogs::ELink::Usb;
    power.LowPower = true;
    dialogs.AnswerConnectionOptions(serial);
    dialogs.AnswerConnectionOptions(power);
    dialogs.AnswerConnectionOptions(IMainDialogs::CodeCancel);

    TTarget target;
    EXPECT_EQ(dialogs.ShowConnectionOptions(target), IMainDialogs::CodeToolDigest);
    EXPECT_EQ(dialogs.ShowConnectionOptions(target), IMainDialogs::CodeUpdatePower);
    EXPECT_EQ(dialogs.ShowConnectionOptions(target), IMainDialogs::CodeCancel);
    // The serial answer leaves only its link call, the second answer switches the link before it
    // sets the power, and the cancelled dialog adds nothing.
    EXPECT_EQ(target.Calls, (std::vector<std::string>{"serial /dev/ttyUSB1", "usb", "power on low"}));
    EXPECT_EQ(dialogs.UnusedAnswers(), 0u);
    // A cancelled dialog still counts as shown.
    EXPECT_EQ(dialogs.Shown().size(), 3u);
}

TEST(MainServicesDoubles, DepthStepsRunOnTheUiThreadAndEventsKeepTheirThread)
{
    TFakeUiThread ui;
    TScriptedDialogs boxes;
    // Declared after the two objects it points to, so it is destroyed before them.
    qvp::TUiServicesScope scope(&ui, &boxes);
    TRecordingDepthPresenter depth(100.0, 10.0);
    TRecordingMainPresenter presenter;
    presenter.DepthPresenter = &depth;

    std::thread worker([&] {
        presenter.GetDepthPresenter().StepDepth();
        presenter.PostEvent(IMainPresenter::EventRefreshViews);
    });
    ASSERT_TRUE(presenter.WaitForEvents(1));
    // The id has to be taken before the join, because a joined thread object reports the empty id.
    const std::thread::id workerId = worker.get_id();
    worker.join();
    EXPECT_DOUBLE_EQ(depth.GetCurrentDepth(), 110.0);
    // The single step carries the id of the UI thread although the worker asked for it. The depth
    // above shows its size: 100 plus one step of 10.
    EXPECT_EQ(depth.Steps(), (std::vector<std::thread::id>{ui.ThreadId()}));
    ASSERT_EQ(presenter.Events().size(), 1u);
    EXPECT_EQ(presenter.Events()[0].Code, IMainPresenter::EventRefreshViews);
    // An event is not moved to the UI thread: it is recorded under the thread that posted it.
    EXPECT_EQ(presenter.Events()[0].Thread, workerId);
    EXPECT_THROW(presenter.GetTool(), std::logic_error) << "not given by the test";
}
