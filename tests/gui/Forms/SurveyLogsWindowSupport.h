#pragma once
// What the tests of the survey logs windows share: an open survey with the
// user-interface services scripted, and answering a modal dialog once it is
// up.
#include <gtest/gtest.h>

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
// widget, however long a busy machine takes to show it; `answered` counts the
// calls. A dialog that never comes fails the test; after two minutes, a hang
// guard only, the timer closes whatever modal is up so that the test is not
// stuck in its loop.
constexpr auto AnswerModalHangGuard = std::chrono::seconds(120);

template <typename T>
void AnswerModal(std::function<void(T&)> act, int* answered = nullptr)
{
    auto* timer = new QTimer;
    const auto start = std::chrono::steady_clock::now();
    timer->setInterval(2);
    QObject::connect(timer, &QTimer::timeout, [timer, act = std::move(act), answered, start] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog && std::chrono::steady_clock::now() - start <= AnswerModalHangGuard) return;
        timer->stop();
        timer->deleteLater();
        if (!dialog) {
            QWidget* other = QApplication::activeModalWidget();
            ADD_FAILURE() << "the modal " << T::staticMetaObject.className() << " did not come in "
                          << AnswerModalHangGuard.count()
                          << " s; the modal up instead: " << (other ? other->metaObject()->className() : "none");
            if (other) other->close();
            return;
        }
        if (answered) ++*answered;
        act(*dialog);
    });
    timer->start();
}

}  // namespace slwtest
