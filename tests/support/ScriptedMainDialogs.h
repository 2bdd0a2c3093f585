#pragma once
// The main window's dialogs for tests of the tool operations: the connection
// options answer from a script (switching the connection first, as the real
// dialog does), and every dialog shown is recorded with its thread.
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/MainServices/IMainDialogs.h"

class TScriptedMainDialogs : public IMainDialogs {
public:
    enum class EKind { ConnectionOptions, OffsetWizard, OffsetSettings, CreateStatusWindow, ShowStatusWindow,
                       ReleaseStatusWindow };
    enum class ELink { Keep, Usb, Serial };

    struct TShown {
        EKind Kind;
        int Mode = -1;  // the offset wizard's mode
        std::thread::id Thread;
    };

    struct TConnectionAnswer {
        std::uint16_t Code = CodeCancel;
        ELink Link = ELink::Keep;
        std::string Port;                          // for ELink::Serial
        std::optional<bool> Power, LowPower;       // written for CodeUpdatePower
    };

    // The next connection options dialog closes with this answer. One that
    // finds no answer fails the test and closes with Cancel.
    void AnswerConnectionOptions(const TConnectionAnswer& answer);
    void AnswerConnectionOptions(std::uint16_t code)
    {
        TConnectionAnswer answer;
        answer.Code = code;
        AnswerConnectionOptions(answer);
    }
    // Runs while the offset wizard is open (it may use the communicator).
    std::function<void(ICommunicator& communicator, int mode)> WhileOffsetWizardOpen;

    std::vector<TShown> Shown() const;
    std::size_t UnusedAnswers() const;
    std::optional<TStatusWindowSources> StatusWindowSources() const;

    std::uint16_t ShowConnectionOptions(IConnectionOptionsTarget& manager) override;
    void ShowOffsetWizard(TQVTool& tool, TOffsetSettings& offsets, ICommunicator& communicator, int mode) override;
    void ShowOffsetSettings() override;
    void CreateStatusWindow(const TStatusWindowSources& sources) override;
    void ShowStatusWindow() override;
    void ReleaseStatusWindow() override;

private:
    void Record(EKind kind, int mode = -1);

    mutable std::mutex mutex_;
    std::deque<TConnectionAnswer> answers_;
    std::vector<TShown> shown_;
    std::optional<TStatusWindowSources> statusSources_;
};
