/*
 * Checks the message boxes and file dialogs that stand behind the program's questions. The first
 * tests build a dialog from a request and inspect it without showing it: buttons, icon, filters,
 * options and folder. The later ones ask from a worker thread, as the program's tools do, while a
 * timer on the user-interface thread finds the active modal dialog and answers it. The dispatcher
 * and the dialogs must be installed as services before a question is asked.
 */
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "core/ViewFramework/UserResponse.h"
#include "gui/QtPlatform/QtUiDispatcher.h"
#include "gui/QtPlatform/QtUserDialogs.h"
#include "platform/MessageBoxCodes.h"
#include "platform/UiServices.h"
#include "tests/support/TempDir.h"

using qvp::TQtUserDialogs;
using SB = QMessageBox::StandardButton;

namespace {

QList<SB> Buttons(const QMessageBox& box)
{
    QList<SB> result;
    for (QAbstractButton* b : box.buttons()) result << box.standardButton(b);
    // Sorted because a box lists its buttons in an order that depends on the platform; the
    // expected lists are sorted the same way before comparing.
    std::sort(result.begin(), result.end());
    return result;
}

// Runs the event loop while `work` runs on a worker thread; `user` is called
// on the user-interface thread every few milliseconds to act as the user.
void RunWorkerWithUser(const std::function<void()>& work, const std::function<void()>& user)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, user);
    // The timer also fires inside the nested event loop of a modal dialog, which is how `user`
    // gets to act while that dialog blocks the code that opened it.
    poll.start(5);
    std::thread worker([&] {
        work();
        // Posted rather than called, so that a quit sent before exec() has begun is not lost.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    // After the join, what `work` wrote can be read without a lock.
    worker.join();
}

// The program's own dialogs, answering the worker threads' questions.
struct TQtDialogsInstalled {
    // The order of the members matters: `services` takes the addresses of the other two, so it is
    // made last and destroyed first.
    qvp::TQtUiDispatcher dispatcher;
    TQtUserDialogs dialogs;
    qvp::TUiServicesScope services{&dispatcher, &dialogs};
};

// Null when no modal widget is open or when it is of another type, so a poll that comes too early
// or too late does nothing.
template <class T>
T* ActiveModal()
{
    return qobject_cast<T*>(QApplication::activeModalWidget());
}

}  // namespace

// The lowest hex digit of the flags picks the buttons, the next the icon and the third the default
// button. For example 0x124 is 4 for Yes and No, 0x20 for the question icon and 0x100 for the
// second button, No. In 0x324 the third digit points past the two buttons there are, and the
// default falls back to the first, Yes. The decimal 36, 48 and 52 are 0x24, 0x30 and 0x34.
TEST(QtUserDialogs, FlagWordsGiveTheirButtonsIconAndDefault)
{
    struct Case {
        std::int32_t flags;
        QList<SB> buttons;
        QMessageBox::Icon icon;
        SB defaultButton;
    };
    const std::vector<Case> cases = {
        {48, {SB::Ok}, QMessageBox::Warning, SB::Ok},
        {36, {SB::Yes, SB::No}, QMessageBox::Question, SB::Yes},
        {52, {SB::Yes, SB::No}, QMessageBox::Warning, SB::Yes},
        {0x21, {SB::Ok, SB::Cancel}, QMessageBox::Question, SB::Ok},
        {0x10, {SB::Ok}, QMessageBox::Critical, SB::Ok},
        {0x43, {SB::Yes, SB::No, SB::Cancel}, QMessageBox::Information, SB::Yes},
        {0x2, {SB::Abort, SB::Retry, SB::Ignore}, QMessageBox::NoIcon, SB::Abort},
        {0x5, {SB::Retry, SB::Cancel}, QMessageBox::NoIcon, SB::Retry},
        {0x124, {SB::Yes, SB::No}, QMessageBox::Question, SB::No},
        {0x324, {SB::Yes, SB::No}, QMessageBox::Question, SB::Yes},
    };
    for (const auto& c : cases) {
        auto box = TQtUserDialogs::BuildMessageBox("Text.", "Caption", c.flags, nullptr);
        auto expected = c.buttons;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Buttons(*box), expected) << c.flags;
        EXPECT_EQ(box->icon(), c.icon) << c.flags;
        EXPECT_EQ(box->standardButton(box->defaultButton()), c.defaultButton) << c.flags;
    }
}

// Each "\r\n" becomes one "\n" and a lone "\n" stays, so "\n\r\n" gives two breaks, not three.
// Tags stay in the text as typed, because the box does not read it as rich text.
TEST(QtUserDialogs, MessageTextIsPlainWithItsLineBreaks)
{
    auto box = TQtUserDialogs::BuildMessageBox("<b>Well 7</b>\r\n\r\nRetry?\n\r\nClick 'Yes'.", "Error Message 11", 36,
                                               nullptr);
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->text(), QStringLiteral("<b>Well 7</b>\n\nRetry?\n\nClick 'Yes'."));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Error Message 11"));
}

TEST(QtUserDialogs, ButtonsGiveTheirAnswerCodes)
{
    EXPECT_EQ(TQtUserDialogs::AnswerCode(SB::Ok), 1);
    EXPECT_EQ(TQtUserDialogs::AnswerCode(SB::Cancel), 2);
    EXPECT_EQ(TQtUserDialogs::AnswerCode(SB::Abort), 3);
    EXPECT_EQ(TQtUserDialogs::AnswerCode(SB::Retry), 4);
    EXPECT_EQ(TQtUserDialogs::AnswerCode(SB::Ignore), 5);
    EXPECT_EQ(TQtUserDialogs::AnswerCode(SB::Yes), 6);
    EXPECT_EQ(TQtUserDialogs::AnswerCode(SB::No), 7);
    // A button without an answer code gives 0, which is none of the codes above.
    EXPECT_EQ(TQtUserDialogs::AnswerCode(SB::Help), 0);
}

// A filter is a row of label and pattern pairs split by "|". The patterns go in brackets after the
// label, in place of brackets it already has, with spaces for the semicolons: "*.qvd;*.qvx"
// becomes "(*.qvd *.qvx)". Spaces round the "|" are dropped, "*.*" becomes "*", and an empty
// filter gives no entries.
TEST(QtUserDialogs, FiltersBecomeQtNameFilters)
{
    struct Case {
        const char* filter;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {"CSV (*.csv)|*.csv", {"CSV (*.csv)"}},
        {"Survey (*.qvd;*.qvx)|*.qvd;*.qvx", {"Survey (*.qvd *.qvx)"}},
        {"MCE (*.mce) | *.mce", {"MCE (*.mce)"}},
        {"Text File|*.txt|All files (*.*)|*.*", {"Text File (*.txt)", "All files (*)"}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(TQtUserDialogs::NameFilters(c.filter), c.expected) << c.filter;
}

TEST(QtUserDialogs, FileDialogsCarryTheRequestedOptions)
{
    const qvp::TFileDialogRequest open{"Select the .mce motor controller program file.", "MCE (*.mce) | *.mce", "",
                                       qvp::fd::ReadOnly | qvp::fd::PathMustExist | qvp::fd::FileMustExist, ""};
    auto o = TQtUserDialogs::BuildFileDialog(open, false, nullptr);
    EXPECT_EQ(o->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(o->fileMode(), QFileDialog::ExistingFile);
    EXPECT_TRUE(o->testOption(QFileDialog::ReadOnly));
    EXPECT_EQ(o->windowTitle(), QStringLiteral("Select the .mce motor controller program file."));
    EXPECT_EQ(o->nameFilters(), QStringList{"MCE (*.mce)"});

    // The suffix comes out without its dot, "txt" for ".txt". The request carries CreatePrompt
    // alone, so Qt's own question about overwriting must be off.
    const qvp::TFileDialogRequest save{"Tool Log", "Text File (*.txt)|*.txt", ".txt", qvp::fd::CreatePrompt,
                                       "Well 7 Log"};
    auto s = TQtUserDialogs::BuildFileDialog(save, true, nullptr);
    // Stops the test here when nothing is selected, as front() on an empty list is undefined.
    ASSERT_FALSE(s->selectedFiles().isEmpty());
    EXPECT_TRUE(s->selectedFiles().front().contains(QStringLiteral("Well 7 Log"))) << s->selectedFiles().front().toStdString();
    EXPECT_EQ(s->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(s->fileMode(), QFileDialog::AnyFile);
    EXPECT_EQ(s->defaultSuffix(), QStringLiteral("txt"));
    EXPECT_TRUE(s->testOption(QFileDialog::DontConfirmOverwrite));
}

// A dialog opens in the program's data folder, not the start folder; a name
// with its own folder opens there.
TEST(QtUserDialogs, FileDialogsOpenInTheInstalledFolder)
{
    TTempDir data, elsewhere;
    const QString dataPath = QString::fromStdString(data.Path().string());
    const std::string named = (elsewhere.Path() / "Well 7.qvd").string();
    // Takes the folder out again however the test ends, also when an ASSERT returns early;
    // otherwise later tests would open in a temporary folder that is gone.
    struct TFolderInstall {
        explicit TFolderInstall(const std::string& folder) { qvp::InstallFileDialogFolder([folder] { return folder; }); }
        ~TFolderInstall() { qvp::InstallFileDialogFolder({}); }
    } install(data.Path().string());
    // Were the start folder the data folder, the cases below would pass without the installed
    // folder being used.
    ASSERT_NE(QDir::currentPath(), dataPath);
    const struct {
        const char* what;
        std::string initialName;
        bool save;
        QString directory;
    } cases[] = {
        {"save, a bare name", "Well 7", true, dataPath},
        {"save, no name", "", true, dataPath},
        {"open, no name", "", false, dataPath},
        {"save, a name with its folder", named, true, QString::fromStdString(elsewhere.Path().string())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const qvp::TFileDialogRequest request{"Save Survey", "Survey (*.qvd)|*.qvd", ".qvd", qvp::fd::CreatePrompt,
                                              c.initialName};
        auto dialog = TQtUserDialogs::BuildFileDialog(request, c.save, nullptr);
        // Compared as canonical paths, since the temporary folder may be reached through a
        // symbolic link and then have two spellings.
        EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(c.directory).canonicalPath());
        // A bare name must also resolve into the data folder, not only the view open there.
        if (c.initialName == "Well 7") {
            ASSERT_FALSE(dialog->selectedFiles().isEmpty());
            EXPECT_EQ(QFileInfo(dialog->selectedFiles().front()).absolutePath(), QDir(dataPath).absolutePath());
        }
    }
}

TEST(QtUserDialogs, WorkerQuestionIsAnsweredInARealMessageBox)
{
    qvp::TQtUiDispatcher dispatcher;
    TQtUserDialogs dialogs;
    qvp::TUiServicesScope services(&dispatcher, &dialogs);

    TUserResponse response;
    QString shownText;
    RunWorkerWithUser(
        [&] { response.Ask("Select Which Calibration To Use", "Click 'Yes' to use the calibration.", 36); },
        [&] {
            if (auto* box = ActiveModal<QMessageBox>()) {
                // Read before the click, because the click closes the box and lets the worker go
                // on.
                shownText = box->text();
                box->button(SB::No)->click();
            }
        });
    EXPECT_EQ(response.Result, qvp::answer::No);
    EXPECT_EQ(shownText, QStringLiteral("Click 'Yes' to use the calibration."));
}

// The name goes in as "ToolLog" and comes back as "ToolLog.txt". No such file exists in the fresh
// folder, so accepting the dialog brings up one box that asks whether to create it, and Yes
// completes the choice.
TEST(QtUserDialogs, SaveDialogAddsTheExtensionAndAsksBeforeANewFile)
{
    TTempDir dir;
    const TQtDialogsInstalled installed;

    TUserResponse response;
    bool chosen = false;
    int createPrompts = 0;
    RunWorkerWithUser(
        [&] { chosen = response.AskSaveFile("Tool Log", "Text File (*.txt)|*.txt", ".txt"); },
        [&] {
            // The box is looked for first: it opens over the file dialog and is then the active
            // modal widget, and the file dialog has to wait until it is answered.
            if (auto* box = ActiveModal<QMessageBox>()) {
                ++createPrompts;
                box->button(SB::Yes)->click();
            } else if (auto* dialog = ActiveModal<QFileDialog>()) {
                dialog->selectFile(QString::fromStdString(dir / "ToolLog"));
                // Called through QDialog because accept() is protected in QFileDialog; it is
                // virtual, so the file dialog's own version still runs.
                static_cast<QDialog*>(dialog)->accept();  // as the Save button does
            }
        });
    EXPECT_TRUE(chosen);
    EXPECT_EQ(response.FileName, dir / "ToolLog.txt");
    EXPECT_EQ(createPrompts, 1);
}

// A name no file is made at: the dialog does not offer to create it, still
// refuses a name no file could be made at, and the caller's question, which
// says what is made, is the one asked.
TEST(QtUserDialogs, SaveNameDialogAsksTheCallersQuestionNotToCreateTheFile)
{
    TTempDir dir;
    // A plain file where the first name needs a folder: "plain/ToolLog" cannot be made, whatever
    // the rights of the user running the test.
    WriteFileBytes(dir / "plain", "a file");
    const TQtDialogsInstalled installed;

    TUserResponse response;
    bool chosen = false;
    int dialogsShown = 0;
    std::vector<std::string> boxes;
    RunWorkerWithUser(
        [&] {
            // The question is built from the finished name, extension included, as the check of
            // the second box shows.
            chosen = response.AskSaveName("Tool Log", "Text File (*.txt)|*.txt", ".txt",
                                          [](const std::string& name) { return "Packed as " + name + "?"; });
        },
        [&] {
            if (auto* box = ActiveModal<QMessageBox>()) {
                boxes.push_back(box->text().toStdString());
                // The refusal has only an Ok button, the caller's question has Yes; pressing the
                // one that is there serves both.
                box->button(box->button(SB::Yes) ? SB::Yes : SB::Ok)->click();
            } else if (auto* dialog = ActiveModal<QFileDialog>()) {
                // The first time the dialog is met it gets the impossible name. After the refusal
                // it is active again, the count is 2, and it gets the name that can be used.
                const std::string name =
                    ++dialogsShown == 1 ? (dir.Path() / "plain" / "ToolLog").string() : dir / "ToolLog";
                dialog->selectFile(QString::fromStdString(name));
                static_cast<QDialog*>(dialog)->accept();  // as the Save button does
            }
        });
    EXPECT_TRUE(chosen);
    EXPECT_EQ(response.FileName, dir / "ToolLog.txt");
    // Exactly two boxes, the refusal and then the caller's question; an offer to create the file
    // would make a third.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].find("cannot be reached: Not a directory."), std::string::npos) << boxes[0];
    EXPECT_EQ(boxes[1], "Packed as " + (dir / "ToolLog.txt") + "?");
    // Even after Yes nothing is on disk: the call only settles the name.
    EXPECT_FALSE(std::filesystem::exists(dir / "ToolLog.txt"));
}

TEST(QtUserDialogs, CancelledOpenDialogGivesNoFile)
{
    qvp::TQtUiDispatcher dispatcher;
    TQtUserDialogs dialogs;
    qvp::TUiServicesScope services(&dispatcher, &dialogs);

    TUserResponse response;
    // A name left from an earlier question, to show that cancelling clears it rather than leaving
    // a file the user did not choose.
    response.FileName = "earlier.mce";
    // Starts as true, so the false checked below can only come from the call.
    bool chosen = true;
    RunWorkerWithUser([&] { chosen = response.AskOpenFile("Open", "MCE (*.mce)|*.mce"); },
                      [&] {
                          if (auto* dialog = ActiveModal<QFileDialog>()) dialog->reject();
                      });
    EXPECT_FALSE(chosen);
    EXPECT_EQ(response.FileName, "");
}
