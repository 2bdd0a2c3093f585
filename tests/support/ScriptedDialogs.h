#pragma once
// Plays the user: answers message boxes and file dialogs from a script, in
// order, and records every question with the thread it was asked on.
// A question with no scripted answer fails the test and gets a refusal.
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/UserDialogs.h"

class TScriptedDialogs : public qvp::IUserDialogs {
public:
    enum class EKind { MessageBox, OpenFile, SaveFile };

    struct TAsked {
        EKind Kind;
        std::string Caption;  // message box caption or dialog title
        std::string Text;
        std::int32_t Flags = 0;
        qvp::TFileDialogRequest File;
        std::thread::id Thread;
    };

    // Next message box: press the button with this answer code.
    void Press(std::int32_t answer);
    // Next file dialog: choose this name ("" = cancel).
    void Choose(const std::string& fileName);
    // Next dialog of either kind throws std::runtime_error(what).
    void Throw(const std::string& what);

    std::vector<TAsked> Asked() const;
    std::size_t AskedCount() const;
    std::size_t UnusedAnswers() const;

    std::int32_t MessageBox(const std::string& text, const std::string& caption, std::int32_t flags) override;
    std::string OpenFile(const qvp::TFileDialogRequest& request) override;
    std::string SaveFile(const qvp::TFileDialogRequest& request) override;

private:
    struct TAnswer {
        enum class EType { Press, Choose, Throw } Type;
        std::int32_t Code = 0;
        std::string Text;
    };
    TAnswer Next(const TAsked& asked, TAnswer::EType expected);

    mutable std::mutex mutex_;
    std::deque<TAnswer> script_;
    std::vector<TAsked> asked_;
};
