/*
 * Answers dialogs from a queue the test fills beforehand, taking one answer per question in order.
 * The dialog methods go through Next, which records the question with its thread, takes the front
 * answer and reports a test failure when there is none or its kind does not fit. A test can
 * compare Asked() with what it expected and check that UnusedAnswers() is zero.
 */
#include "tests/support/ScriptedDialogs.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "platform/MessageBoxCodes.h"

void TScriptedDialogs::Press(std::int32_t answer)
{
    std::lock_guard lock(mutex_);
    script_.push_back({TAnswer::EType::Press, answer, {}});
}

void TScriptedDialogs::Choose(const std::string& fileName)
{
    std::lock_guard lock(mutex_);
    script_.push_back({TAnswer::EType::Choose, 0, fileName});
}

void TScriptedDialogs::Throw(const std::string& what)
{
    std::lock_guard lock(mutex_);
    script_.push_back({TAnswer::EType::Throw, 0, what});
}

std::vector<TScriptedDialogs::TAsked> TScriptedDialogs::Asked() const
{
    std::lock_guard lock(mutex_);
    return asked_;
}

std::size_t TScriptedDialogs::AskedCount() const
{
    std::lock_guard lock(mutex_);
    return asked_.size();
}

std::size_t TScriptedDialogs::UnusedAnswers() const
{
    std::lock_guard lock(mutex_);
    return script_.size();
}

TScriptedDialogs::TAnswer TScriptedDialogs::Next(const TAsked& asked, TAnswer::EType expected)
{
    // Stands unless a fitting answer is found, so after a reported failure the program still gets
    // a refusal and can go on.
    TAnswer answer{TAnswer::EType::Press, qvp::RefusalAnswer(asked.Flags), {}};
    {
        std::lock_guard lock(mutex_);
        // Recorded before the script is looked at, so questions that fail or throw are listed too.
        asked_.push_back(asked);
        if (script_.empty()) {
            ADD_FAILURE() << "unscripted question: " << asked.Caption << " / " << asked.Text;
        } else if (script_.front().Type != expected && script_.front().Type != TAnswer::EType::Throw) {
            ADD_FAILURE() << "scripted answer is for another kind of dialog: " << asked.Caption;
            // The misfit is used up. With a press and then the file "a.txt" scripted, a first
            // OpenFile fails the test and returns an empty name, and a second one gets "a.txt".
            script_.pop_front();
        } else {
            answer = script_.front();
            script_.pop_front();
        }
    }
    // A scripted throw fits either kind of dialog, and leaves after the lock's block has ended.
    if (answer.Type == TAnswer::EType::Throw) throw std::runtime_error(answer.Text);
    return answer;
}

std::int32_t TScriptedDialogs::MessageBox(const std::string& text, const std::string& caption, std::int32_t flags)
{
    return Next({EKind::MessageBox, caption, text, flags, {}, std::this_thread::get_id()}, TAnswer::EType::Press).Code;
}

std::string TScriptedDialogs::OpenFile(const qvp::TFileDialogRequest& request)
{
    const TAnswer a = Next({EKind::OpenFile, request.Title, {}, 0, request, std::this_thread::get_id()},
                           TAnswer::EType::Choose);
    // The refusal fallback is of type Press, so it becomes an empty name here; SaveFile does the
    // same.
    return a.Type == TAnswer::EType::Choose ? a.Text : std::string();
}

std::string TScriptedDialogs::SaveFile(const qvp::TFileDialogRequest& request)
{
    const TAnswer a = Next({EKind::SaveFile, request.Title, {}, 0, request, std::this_thread::get_id()},
                           TAnswer::EType::Choose);
    return a.Type == TAnswer::EType::Choose ? a.Text : std::string();
}
