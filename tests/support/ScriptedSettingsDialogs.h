#pragma once
// The settings dialogs for tests of their presenter: each shown dialog
// closes with the next outcome scripted for its kind (a dialog without one
// fails the test and closes as cancelled), after running the test's
// function in place of the operator's edits. Every dialog shown is recorded
// with the page it was asked to open, its survey lock and its thread.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/MainServices/SettingsDialogs.h"

class TScriptedSettingsDialogs : public ISettingsDialogs {
public:
    enum class EKind { Settings, Survey, Timers, Offsets, Expert };

    struct TShown {
        EKind Kind;
        int Page = 0;
        bool LockSurvey = false;
        std::thread::id Thread;
    };
    struct TScript {
        TSettingsDialogOutcome Outcome;
        std::function<void()> WhileOpen;  // the operator's edits
        bool Throw = false;               // the dialog raises while shown
    };

    void Script(EKind kind, TSettingsDialogOutcome outcome, std::function<void()> whileOpen = {})
    {
        scripts_[kind].push_back({outcome, std::move(whileOpen), false});
    }
    void ScriptThrow(EKind kind) { scripts_[kind].push_back({{}, {}, true}); }

    const std::vector<TShown>& Shown() const { return shown_; }
    std::size_t Unused() const
    {
        std::size_t count = 0;
        for (const auto& [kind, queue] : scripts_) count += queue.size();
        return count;
    }

    TSettingsDialogOutcome ShowSettings(TSettingsManager&, int page, bool lockSurvey) override
    {
        return Show(EKind::Settings, page, lockSurvey, {1, false, page});
    }
    TSettingsDialogOutcome ShowSurveySettings(TOptionSettings&, TSurveySettings&, int page, bool lockSurvey) override
    {
        return Show(EKind::Survey, page, lockSurvey, {0, false, page});
    }
    void ShowTimerSettings(TTimerSettings&) override { (void)Show(EKind::Timers, 0, false, {1, false, 0}); }
    std::uint16_t ShowOffsetSettings(TOffsetSettings&) override
    {
        return Show(EKind::Offsets, 0, false, {1, false, 0}).Code;
    }
    TSettingsDialogOutcome ShowExpertSettings(TTestingSettings&, TLogFile&, int page) override
    {
        return Show(EKind::Expert, page, false, {2, false, page});
    }

private:
    TSettingsDialogOutcome Show(EKind kind, int page, bool lockSurvey, TSettingsDialogOutcome cancelled)
    {
        shown_.push_back({kind, page, lockSurvey, std::this_thread::get_id()});
        auto& queue = scripts_[kind];
        if (queue.empty()) {
            ADD_FAILURE() << "a settings dialog shown without a scripted outcome";
            return cancelled;
        }
        const TScript script = queue.front();
        queue.pop_front();
        if (script.WhileOpen) script.WhileOpen();
        if (script.Throw) throw std::runtime_error("dialog failed");
        return script.Outcome;
    }

    std::map<EKind, std::deque<TScript>> scripts_;
    std::vector<TShown> shown_;
};
