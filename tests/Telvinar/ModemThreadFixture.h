#pragma once
// The utility's modem thread against the simulated modems: a fake
// user-interface thread with scripted dialogs, a fake device watcher, a
// recorder of the main presenter's requests, and the progress lines with
// their kinds and times.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Telvinar/ModemThread/LintrelActor.h"
#include "Telvinar/ModemThread/PresenterRequests.h"
#include "core/ViewFramework/ProgressView.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/FakeDeviceWatcher.h"
#include "tests/support/FakeUiThread.h"
#include "tests/support/ProgressLineRecorder.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitUntil.h"

class TRecordedRequests : public Telvinar::IPresenterRequests {
public:
    void PostRequest(Telvinar::ERequest code) override
    {
        std::lock_guard lock(mutex_);
        codes_.push_back(code);
    }
    std::vector<Telvinar::ERequest> Codes() const
    {
        std::lock_guard lock(mutex_);
        return codes_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Telvinar::ERequest> codes_;
};

// Everything but the link and the clock, which each test fixture adds; the
// user-interface thread is a fake of the test's or the Qt one.
template <class TUiThread>
class ModemThreadWith {
protected:
    TUiThread ui;
    TScriptedDialogs dialogs;
    qvp::TUiServicesScope services{&ui, &dialogs};
    TProgressView view;
    std::shared_ptr<TProgressLineRecorder> lines = std::make_shared<TProgressLineRecorder>();
    TRecordedRequests requests;
    TCapturedLog software;
    TCapturedLog comm;
    TTempDir data;
    TFakeDeviceWatcher* watcher = nullptr;  // owned by the modem thread
    std::unique_ptr<Telvinar::TLintrelActor> lintrel;

    ModemThreadWith() { view.RegisterView("Main", lines, std::static_pointer_cast<qvp::ILabelSink>(lines)); }

    // The settings file's extra serial devices.
    void ListExtraDevices(const std::string& paths)
    {
        std::ofstream(data / "Telvinar.ini") << "[Ports]\nExtraDevices=" << paths << "\n";
    }

    void StartModemThread(const std::string& argument, const std::vector<std::string>& serialDevices = {})
    {
        auto fake = std::make_unique<TFakeDeviceWatcher>();
        fake->SetDevices(serialDevices);
        watcher = fake.get();
        lintrel = std::make_unique<Telvinar::TLintrelActor>(data.Path().string() + "/", requests, view,
                                                             std::move(fake), argument, software, comm);
    }

    // Waits (real time only as a safety net) until the line has been shown.
    bool WaitForLine(const std::string& text, std::size_t count = 1)
    {
        return WaitUntil([&] { return lines->Count(text) >= count; });
    }

    // Until the queue is empty: the last command has run to its end.
    bool WaitForIdle()
    {
        return WaitUntil([&] { return !lintrel->HasItems(); });
    }

    Telvinar::TConnections& Links() { return lintrel->Connections(); }
};

using ModemThreadBase = ModemThreadWith<TFakeUiThread>;
