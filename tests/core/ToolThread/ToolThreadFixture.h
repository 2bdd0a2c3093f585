#pragma once
// The tool thread over the simulated tool, its link opened on the tool
// thread as the connection dialog does it, and a way to run test code there.
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/Commands/SurveyCommands.h"
#include "core/Connections/Communicator.h"
#include "core/Connections/ConnectionState.h"
#include "core/Settings/MeasurementSettings.h"
#include "core/Settings/SurveySettings.h"
#include "core/ToolThread/QVToolThread.h"
#include "platform/MessageBoxCodes.h"
#include "tests/core/ToolThread/ToolHarness.h"
#include "tests/support/WaitUntil.h"

class ToolThreadBase : public ::testing::Test {
protected:
    // The idle loop moves the manual clock by its sleeps; a measurement that
    // must not run out while the test looks lasts far longer than any test.
    static constexpr std::int32_t LongMeasurementSeconds = 1000000;

    std::unique_ptr<TLinkClock> clock;
    TToolHarness h;
    TRecordingTerminal terminal;
    std::unique_ptr<TSimToolLink> link;
    std::unique_ptr<TQVToolThread> thread;

    // `withModems`: the tool behind the simulated wireline modems, the link a modem link.
    void Open(ELink kind, bool withModems = false)
    {
        clock = std::make_unique<TLinkClock>(kind);
        link = std::make_unique<TSimToolLink>(kind, withModems);
        h.settings.GetSurveySettings().GetMeasurementSettings().SetFlipCount(3);
        thread = std::make_unique<TQVToolThread>(h.main, &terminal, h.packetsLog, h.commLog);
        // The link is switched and opened on the tool thread, as the connection dialog does it.
        const std::string port = link->PortName();
        OnToolThread([this, port, withModems] {
            TConnectionManager& manager = thread->ConnectionManager();
            if (!port.empty()) manager.UseSerialConnection(port);
            ASSERT_TRUE(manager.Reconnect());
            if (withModems) manager.GetActiveConnection().ConnectionState().SetModem();
            else manager.GetActiveConnection().ConnectionState().SetDirect();
            manager.GetCommunicator().EnablePrefixedCommands();
            manager.GetCommunicator().EnableOnesComplement();
        });
    }
    void TearDown() override
    {
        // Closing while the tool surveys asks whether to reset it: no.
        if (thread && h.tool.IsInSurvey()) h.progress.dialogs.Press(qvp::answer::No);
        thread.reset();
        if (link) {
            EXPECT_TRUE(link->sim.FramingErrors().empty()) << link->sim.FramingErrors().front();
        }
        link.reset();
        clock.reset();
    }

    // Runs `work` as a queued action and waits until it has run and been
    // popped (the refresh event follows the pop).
    void OnToolThread(const std::function<void()>& work)
    {
        const std::size_t refreshes = h.CountEvents(IMainPresenter::EventRefreshViews);
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> finished = done->get_future();
        thread->Push(std::make_unique<TTestAction>([work, done] {
            work();
            done->set_value();
            return true;
        }));
        ASSERT_EQ(finished.wait_for(std::chrono::seconds(90)), std::future_status::ready);
        ASSERT_TRUE(WaitUntil([&] { return h.CountEvents(IMainPresenter::EventRefreshViews) > refreshes; }));
    }
    ICommunicator& Link() { return thread->ConnectionManager().GetCommunicator(); }
    // A wireline survey with a measurement of `seconds` started on the tool.
    void StartMeasurement(std::int32_t seconds)
    {
        OnToolThread([this, seconds] {
            h.tool.StartSurvey(true);
            Link().SetReadBinary();
            ASSERT_TRUE(StartWirelineMeasurement(Link(), true));
            h.tool.StartWirelineMeasurement(seconds);
        });
    }
};
