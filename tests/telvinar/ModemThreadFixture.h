#pragma once
// The utility's modem thread against the simulated modems: a fake
// user-interface thread with scripted dialogs, a fake device watcher, a
// recorder of the main presenter's requests, and the progress lines with
// their kind ("P<n> text" position n, "F text" finish) and the clock time at
// which each was shown.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CapturedLog.h"
#include "FakeDeviceWatcher.h"
#include "FakeUiThread.h"
#include "ModemThread/LintrelActor.h"
#include "ModemThread/PresenterRequests.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "ViewFramework/ProgressView.h"
#include "WaitUntil.h"
#include "platform/Clock.h"
#include "platform/ProgressSinks.h"
#include "platform/UiServices.h"

class TRecordedRequests : public Telvinar::IPresenterRequests {
public:
    void PostRequest(std::int32_t code) override
    {
        std::lock_guard lock(mutex_);
        codes_.push_back(code);
    }
    std::vector<std::int32_t> Codes() const
    {
        std::lock_guard lock(mutex_);
        return codes_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::int32_t> codes_;
};

class TStampedLines : public qvp::IProgressBarSink, public qvp::ILabelSink {
public:
    struct TLine {
        std::string Text;  // kind and text
        std::uint64_t Ms;
    };
    std::int32_t Minimum() const override { return 0; }
    std::int32_t Maximum() const override { return 100; }
    std::int32_t Position() const override { return position_; }
    void SetMaximum(std::int32_t) override {}
    void SetPosition(std::int32_t value) override
    {
        position_ = value;
        kind_ = "P" + std::to_string(value);
    }
    void SetMarquee(bool on) override { kind_ = on ? "M" : "F"; }
    void SetText(const std::string& text) override
    {
        std::lock_guard lock(mutex_);
        lines_.push_back({kind_ + " " + text, qvp::Clock().TickMs()});
    }
    std::vector<TLine> Lines() const
    {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> out;
        for (const auto& line : Lines()) out.push_back(line.Text);
        return out;
    }
    // The lines from the first one equal to `first` on.
    std::vector<std::string> TextsFrom(const std::string& first) const
    {
        const auto all = Texts();
        return {std::find(all.begin(), all.end(), first), all.end()};
    }
    bool Has(const std::string& text) const
    {
        const auto all = Texts();
        return std::find(all.begin(), all.end(), text) != all.end();
    }
    std::size_t Count(const std::string& text) const
    {
        const auto all = Texts();
        return static_cast<std::size_t>(std::count(all.begin(), all.end(), text));
    }
    // The clock time of the first line equal to `text` at or after index `from`.
    std::uint64_t StampOf(const std::string& text, std::size_t from = 0) const
    {
        const auto all = Lines();
        for (std::size_t i = from; i < all.size(); ++i)
            if (all[i].Text == text) return all[i].Ms;
        ADD_FAILURE() << "no line " << text;
        return 0;
    }

private:
    mutable std::mutex mutex_;
    std::int32_t position_ = 0;
    std::string kind_;
    std::vector<TLine> lines_;
};

// Everything but the link and the clock, which each test fixture adds.
class ModemThreadBase {
protected:
    TFakeUiThread ui;
    TScriptedDialogs dialogs;
    qvp::TUiServicesScope services{&ui, &dialogs};
    TProgressView view;
    std::shared_ptr<TStampedLines> lines = std::make_shared<TStampedLines>();
    TRecordedRequests requests;
    TCapturedLog software;
    TCapturedLog comm;
    TTempDir data;
    TFakeDeviceWatcher* watcher = nullptr;  // owned by the modem thread
    std::unique_ptr<Telvinar::TLintrelActor> lintrel;

    ModemThreadBase() { view.RegisterView("Main", lines, std::static_pointer_cast<qvp::ILabelSink>(lines)); }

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
