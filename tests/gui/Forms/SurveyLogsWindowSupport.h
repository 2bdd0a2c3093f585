#pragma once
// What the tests of the survey logs windows share: an open survey with the
// user-interface services scripted, and answering a modal dialog once it is
// up.
#include <chrono>
#include <functional>
#include <string>

#include <QApplication>
#include <QTimer>

#include "gui/QtPlatform/QtUiDispatcher.h"
#include "platform/UiServices.h"
#include "tests/gui/Painters/PainterFixture.h"
#include "tests/gui/Presenters/SurveyDataFixture.h"
#include "tests/support/ScriptedDialogs.h"

namespace slwtest {

constexpr double Deg = 0.017453292519943295;

struct TSurveyWithDialogs {
    sdtest::TOpenSurvey survey;
    qvp::TQtUiDispatcher dispatcher;
    TScriptedDialogs dialogs;
    qvp::TUiServicesScope services{&dispatcher, &dialogs};
};

// Runs `act` on the modal dialog of type T as soon as it is the active modal
// widget; `answered` counts the calls. A dialog that never comes fails the
// test through the caller's count check, and the timer gives up after ten
// seconds so that the test is not stuck in the modal loop forever.
template <typename T>
void AnswerModal(std::function<void(T&)> act, int* answered = nullptr)
{
    auto* timer = new QTimer;
    const auto start = std::chrono::steady_clock::now();
    timer->setInterval(2);
    QObject::connect(timer, &QTimer::timeout, [timer, act = std::move(act), answered, start] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        const bool late = std::chrono::steady_clock::now() - start > std::chrono::seconds(10);
        if (!dialog && !late) return;
        timer->stop();
        timer->deleteLater();
        if (!dialog) {
            if (QWidget* other = QApplication::activeModalWidget()) other->close();
            return;
        }
        if (answered) ++*answered;
        act(*dialog);
    });
    timer->start();
}

}  // namespace slwtest
