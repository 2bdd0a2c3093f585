// The survey program as an operator meets it: the program's own run
// (gui/MainWindowForm/SurveyProgram.h) with someone who
// - sends SIGTERM the moment a window named by QV_SIGTERM_WHEN shows:
//   "message box" (any box of the program's dialogs), "load window" (a survey
//   file's load) or "survey log options" (opened through the survey logs
//   manager once the main window shows);
// - with QV_START_SURVEY set, presses "Start Wireline Survey" once it can;
// - with QV_SAVE_SURVEY_DATA set to a path, chooses Data > Save Survey Data
//   once the survey data holds stations and saves to that path, answering Yes
//   when asked whether to replace the file there;
// - answers Yes when asked whether to open another instance, and No when
//   asked whether the tool is behind the wireline modems.
// Each window is named on the standard output as it shows.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "core/DataModels/SurveyData.h"
#include "core/LongProgress/LoadSurveyFile/LoadSurveyFileForm.h"
#include "gui/Forms/LongProgressForm.h"
#include "gui/Forms/SurveyLogOptions.h"
#include "gui/Forms/SurveyLogsView.h"
#include "gui/MainPresenter/MainPresenter.h"
#include "gui/MainWindowForm/MainWindow.h"
#include "gui/MainWindowForm/MainWindowPages.h"
#include "gui/MainWindowForm/ProgramEntry.h"
#include "gui/MainWindowForm/SurveyProgram.h"

namespace {

class TSigtermOperator : public QObject {
public:
    TSigtermOperator(std::string when, std::string saveAs) : when_(std::move(when)), saveAs_(std::move(saveAs)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show) return QObject::eventFilter(watched, event);
        if (auto* window = dynamic_cast<TMainWindow*>(watched); window && when_ == "survey log options" && !asked_) {
            asked_ = true;
            QMetaObject::invokeMethod(window, [window] { window->MainMenu->ManageDataAction->trigger(); },
                                      Qt::QueuedConnection);
        } else if (auto* view = dynamic_cast<TSurveyLogsView*>(watched); view && !added_) {
            added_ = true;
            QMetaObject::invokeMethod(view, [view] { view->AddSurveyBtn->click(); }, Qt::QueuedConnection);
        } else if (dynamic_cast<TSurveyLogOptions*>(watched)) {
            Shown("survey log options");
        } else if (auto* progress = dynamic_cast<TLongProgressForm*>(watched)) {
            const std::string title = progress->windowTitle().toStdString();
            if (title == TLoadSurveyFileForm::Title) Shown("load window");
            else Shown("progress window", title);
        } else if (auto* files = dynamic_cast<QFileDialog*>(watched); files && !saveAs_.empty()) {
            Shown("file dialog");
            QMetaObject::invokeMethod(
                files,
                [files, path = saveAs_] {
                files->selectFile(QString::fromStdString(path));
                static_cast<QDialog*>(files)->accept();
                },
                Qt::QueuedConnection);
        } else if (auto* box = dynamic_cast<QMessageBox*>(watched)) {
            Shown("message box", box->text().toStdString());
            if (box->text() == TProgramEntry::AlreadyRunningText) Press(box, QMessageBox::Yes);
            // The simulated tool is on a serial link, not behind modems.
            if (box->text().startsWith("Unable to determine whether the tool is connected directly"))
                Press(box, QMessageBox::No);
            if (!saveAs_.empty() &&
                box->text().endsWith(QStringLiteral(" already exists.\nDo you want to replace it?")))
                Press(box, QMessageBox::Yes);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static void Press(QMessageBox* box, QMessageBox::StandardButton button)
    {
        QMetaObject::invokeMethod(box, [box, button] { box->button(button)->click(); }, Qt::QueuedConnection);
    }

    void Shown(const std::string& name, const std::string& text = "")
    {
        std::printf("shown: %s%s%s\n", name.c_str(), text.empty() ? "" : ": ", text.c_str());
        std::fflush(stdout);
        if (name != when_ || sent_) return;
        sent_ = true;
        ::kill(::getpid(), SIGTERM);
    }

    std::string when_;
    std::string saveAs_;
    bool asked_ = false;
    bool added_ = false;
    bool sent_ = false;
};

}  // namespace

// Presses "Start Wireline Survey" once, as soon as the main window offers it.
void StartSurveyWhenOffered()
{
    auto* look = new QTimer(qApp);
    QObject::connect(look, &QTimer::timeout, look, [look] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* window = dynamic_cast<TMainWindow*>(widget);
            if (!window || !window->isVisible() || !window->SurveyActionsPage->WirelineSurveyAction->isEnabled()) continue;
            look->stop();
            std::puts("pressed: Start Wireline Survey");
            std::fflush(stdout);
            window->SurveyActionsPage->WirelineSurveyAction->trigger();
            return;
        }
    });
    look->start(50);
}

// Chooses Data > Save Survey Data once, as soon as the survey data holds stations.
void SaveSurveyDataOnceLoaded()
{
    auto* look = new QTimer(qApp);
    QObject::connect(look, &QTimer::timeout, look, [look] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* window = dynamic_cast<TMainWindow*>(widget);
            if (!window || !window->isVisible() || !window->Presenter() ||
                !window->Presenter()->GetSurveyData().HasData() || QApplication::activeModalWidget())
                continue;
            look->stop();
            std::puts("pressed: Save Survey Data");
            std::fflush(stdout);
            window->MainMenu->SaveSurveyDataAction->trigger();
            return;
        }
    });
    look->start(50);
}

int main(int argc, char** argv)
{
    const char* when = std::getenv("QV_SIGTERM_WHEN");
    const bool startSurvey = std::getenv("QV_START_SURVEY") != nullptr;
    const char* saveAs = std::getenv("QV_SAVE_SURVEY_DATA");
    TSigtermOperator sigterm(when ? when : "", saveAs ? saveAs : "");
    return RunSurveyProgram(argc, argv, [&sigterm, startSurvey, saveAs] {
        qApp->installEventFilter(&sigterm);
        if (startSurvey) StartSurveyWhenOffered();
        if (saveAs) SaveSurveyDataOnceLoaded();
    });
}
