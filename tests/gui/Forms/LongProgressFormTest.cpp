// The long-operation window offscreen: its controls where the design puts
// them, the coloured kind blocks found by pixel probes, the number box on
// the manual clock, and the window closing by itself or after a button.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractAnimation>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "core/ViewFramework/UserResponse.h"
#include "gui/Forms/LongProgressForm.h"
#include "gui/QtPlatform/MarqueeBar.h"
#include "gui/QtPlatform/QtUiDispatcher.h"
#include "platform/Clock.h"
#include "platform/MessageBoxCodes.h"
#include "platform/UiServices.h"
#include "tests/gui/Forms/FormTestTools.h"
#include "tests/gui/QtPlatform/MarqueeGeometry.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedLongOperation.h"
#include "tests/support/WaitUntil.h"

namespace {

// Runs a scripted operation behind the progress window and checks layout, pixels, list texts,
// countdown and closing. A test sets the operation's Work and outcome, builds the form and calls
// exec, which blocks until the window closes. Work runs beside the UI thread, so it looks at
// widgets through RunOnUiThread and leaves what it saw in locals of the test, checked after exec.
// A failed run stays on screen, so such tests register a When before exec, whose action presses a
// button or rejects the form. The countdown tests put a manual clock in place before the form is
// built.
constexpr int Width = 454;
constexpr int Height = 408;
// From the bottom up while running: Stop 40, bar 40, number panel 41; the
// list takes the rest. Finished: the button row 41 in place of Stop.
const QRect RunningCancel(0, Height - 40, Width, 40);
// Counted up from the bottom edge: 408 - 40 - 40 puts the bar's top at 328, directly above Stop.
const QRect RunningBar(0, Height - 80, Width, 40);
// 121 is 40 + 40 + 41, so the panel starts at 287, which is also the height left for the list
// above it.
const QRect RunningPanel(0, Height - 121, Width, 41);
const QRect FinishedButtons(0, Height - 41, Width, 41);
// One pixel higher than while running, 327 against 328, because the button row is 41 high and Stop
// only 40.
const QRect FinishedBar(0, Height - 81, Width, 40);

// A widget's own geometry is relative to its parent, which may be a panel. Mapping its corner to
// the dialog gives coordinates that compare with the rectangles above and with pixels of a grabbed
// picture.
QRect InDialog(const QWidget& dialog, const QWidget* child)
{
    return QRect(child->mapTo(&dialog, QPoint(0, 0)), child->size());
}

class LongProgressForm : public ::testing::Test {
protected:
    qvp::TQtUiDispatcher dispatcher;
    TScriptedDialogs dialogs;
    // Holds the addresses of the two members above, so it must stay declared after them: members
    // are destroyed in reverse order, and the scope then ends while both still exist. In the same
    // way the log comes before the operation built on it.
    qvp::TUiServicesScope services{&dispatcher, &dialogs};
    TCapturedLog log;
    TScriptedLongOperation operation{log.Log()};

    // These lookups go by object name. A control renamed in the form still compiles here, but
    // findChild then returns null and the test fails at run time.
    static QListWidget* List(QDialog& d) { return d.findChild<QListWidget*>("ProgressListBox"); }
    static QProgressBar* Bar(QDialog& d) { return d.findChild<QProgressBar*>("ProgressBar"); }
    static QPushButton* ButtonNamed(QDialog& d, const char* name) { return d.findChild<QPushButton*>(name); }
    static QLabel* Label(QDialog& d, const char* name) { return d.findChild<QLabel*>(name); }
    // The sign that a failed run has ended; it looks at the range and value, not at the colour.
    // The maximum must be above zero first, as a bar with the range 0 to 0, Qt's busy state, would
    // otherwise count as full at value 0.
    static bool ShowsErrorBar(QDialog& d) { return Bar(d)->maximum() > 0 && Bar(d)->value() == Bar(d)->maximum(); }
    // The texts come with the kind letter in front: S for success, W for warning, F for failure, N
    // for plain progress.
    static QStringList ListTexts(QDialog& d)
    {
        QStringList texts;
        for (int i = 0; i < List(d)->count(); ++i) texts << List(d)->item(i)->text();
        return texts;
    }
};

}  // namespace

TEST_F(LongProgressForm, RunningItShowsItsControlsWhereTheyBelong)
{
    QImage running;
    QRect cancel, bar, panel, list, edit;
    bool buttonsHidden = false;
    TLongProgressForm form(operation);
    // Set after the form is built, since the lambda uses it, and before exec, which starts the
    // run. The controls must be measured inside Work: once it returns, the window goes over to its
    // finished state and closes.
    operation.Work = [&](TScriptedLongOperation& o) {
        o.AddSuccess("Tool details updated.");
        o.AddWarning("Tool clock was 3 s off.");
        o.AddFailure("Could not load calibration.");
        o.AddProgress("Checking for survey name on tool.", 20);
        (void)qvp::RunOnUiThread([&] {
            running = form.grab().toImage();
            running.save(QString::fromStdString((ArtefactDir() / "LongProgress-Running.png").string()));
            cancel = InDialog(form, ButtonNamed(form, "CancelBtn"));
            bar = InDialog(form, Bar(form));
            panel = InDialog(form, form.findChild<QWidget*>("CountdownPanel"));
            list = InDialog(form, List(form));
            edit = InDialog(form, Label(form, "CountdownEdit"));
            buttonsHidden = !form.findChild<QWidget*>("BtnGridPanel")->isVisible();
        });
    };
    EXPECT_EQ(form.exec(), QDialog::Accepted) << "a successful run closes without a click";
    EXPECT_EQ(form.windowTitle(), "Long Progress");
    EXPECT_EQ(form.size(), QSize(Width, Height));
    EXPECT_EQ(cancel, RunningCancel);
    EXPECT_EQ(bar, RunningBar);
    EXPECT_EQ(panel, RunningPanel);
    EXPECT_EQ(list, QRect(0, 0, Width, Height - 121));
    EXPECT_EQ(edit.width(), 39);
    EXPECT_TRUE(buttonsHidden);
    EXPECT_EQ(ButtonNamed(form, "CancelBtn")->text(), "Stop Connecting");
    EXPECT_EQ(Label(form, "CountdownLabel")->text(), "");
    // Four lines come from Work; the last two are added at the end of the run and carry the kind
    // of its outcome, here S.
    EXPECT_EQ(ListTexts(form), (QStringList{"STool details updated.", "WTool clock was 3 s off.",
                                            "FCould not load calibration.", "NChecking for survey name on tool.",
                                            "SIt worked.", "SFinished."}));
    ASSERT_FALSE(running.isNull());
    // The text of the current line and of the number box fit their boxes.
    const QFontMetrics big(form.findChild<QWidget*>("CountdownPanel")->font());
    // The count may run below zero, so the minus sign needs room too. 39 is the box width checked
    // above and 41 the panel's height.
    EXPECT_LE(big.horizontalAdvance("-20"), 39);
    EXPECT_LE(big.height(), 41);
    // QFontInfo tells which font is really used, where QFont would only repeat the family asked
    // for.
    EXPECT_EQ(QFontInfo(form.findChild<QWidget*>("CountdownPanel")->font()).family(), "DejaVu Sans");
}

TEST_F(LongProgressForm, KindBlocksAreFifteenPixelsOfTheirColour)
{
    // A successful run would close the window by itself; a failed one keeps it up to be
    // photographed.
    operation.Succeeds = false;
    operation.Work = [](TScriptedLongOperation& o) {
        o.AddSuccess("Time set");
        o.AddWarning("Could not start survey. Invalid survey parameters used.");
        o.AddFailure("Failed to send parameter 3");
        o.AddProgress("Waiting.");
    };
    TLongProgressForm form(operation);
    QImage failed;
    bool buttonsShown = false, cancelHidden = false;
    // Has to be registered before exec, which does not return until the action rejects the form.
    // Visibility is read here because after closing no child counts as visible.
    When(&form, [&] { return ShowsErrorBar(form); }, [&] {
        buttonsShown = form.findChild<QWidget*>("BtnGridPanel")->isVisible();
        cancelHidden = !ButtonNamed(form, "CancelBtn")->isVisible();
        failed = form.grab().toImage();
        failed.save(QString::fromStdString((ArtefactDir() / "LongProgress-Failed.png").string()));
        form.reject();
    });
    form.exec();
    ASSERT_FALSE(failed.isNull());
    // The expected background of the rows, and also the block of a plain progress line, which has
    // no colour of its own.
    const QColor face = QApplication::palette().color(QPalette::Button);
    struct TProbe {
        int row;
        QColor block;  // over x 0..14
    };
    // Rows 0 to 3 are Work's lines in order, rows 4 and 5 the closing lines of a failed run, red
    // like any failure.
    const std::vector<TProbe> probes = {
        {0, QColor(34, 127, 34)}, {1, QColor(127, 127, 34)}, {2, QColor(127, 34, 34)}, {3, face},
        {4, QColor(127, 34, 34)}, {5, QColor(127, 34, 34)},
    };
    ASSERT_EQ(List(form)->count(), 6);
    for (const auto& p : probes) {
        SCOPED_TRACE(p.row);
        const QRect item = List(form)->visualItemRect(List(form)->item(p.row));
        // With at least three pixels of height, the top, centre and bottom probes fall on three
        // different pixel rows.
        ASSERT_GT(item.height(), 2);
        // Item rectangles are in the list viewport's coordinates, the picture in the dialog's.
        // They are used unshifted, which holds only while the list lies in the dialog's top left
        // corner without a frame.
        for (const int y : {item.top(), item.center().y(), item.bottom()}) {
            // 14 is the last column of the fifteen pixel block and 15 the first one beyond it, so
            // a block one pixel too wide or too narrow fails.
            for (const int x : {0, 7, 14}) EXPECT_EQ(failed.pixelColor(x, y), p.block) << x << "," << y;
            for (const int x : {15, 17, 19}) EXPECT_EQ(failed.pixelColor(x, y), face) << x << "," << y;
        }
    }
    // Finished: the bar full and red, the buttons in the bottom row.
    EXPECT_EQ(InDialog(form, Bar(form)), FinishedBar);
    EXPECT_EQ(InDialog(form, form.findChild<QWidget*>("BtnGridPanel")), FinishedButtons);
    // Red near the right end shows that the bar is full, not merely red. The limits are loose to
    // leave room for the style's shading.
    for (const int x : {FinishedBar.left() + 10, FinishedBar.center().x(), FinishedBar.right() - 10}) {
        const QColor c = failed.pixelColor(x, FinishedBar.center().y());
        EXPECT_GT(c.red(), 200) << x;
        EXPECT_LT(c.green(), 80) << x;
        EXPECT_LT(c.blue(), 80) << x;
    }
    for (const char* name : {"CopyBtn", "RestartBtn", "DoneBtn"}) {
        QPushButton* b = ButtonNamed(form, name);
        EXPECT_TRUE(buttonsShown) << name;
        EXPECT_GE(b->width(), b->sizeHint().width()) << name;
        // 454 / 3 is 151 in whole numbers, and three times that is 453; the tolerance of one
        // covers the pixel left over.
        EXPECT_NEAR(b->width(), Width / 3, 1) << name;
    }
    EXPECT_TRUE(cancelHidden);
}

TEST_F(LongProgressForm, FiftyOneLinesLeaveFiftyAndAnEmptyOneNone)
{
    operation.Succeeds = false;
    operation.Work = [](TScriptedLongOperation& o) {
        for (int i = 1; i <= 51; ++i) o.AddProgress("line " + std::to_string(i));
        o.AddProgress("");
    };
    TLongProgressForm form(operation);
    QStringList atEnd;
    When(&form, [&] { return ShowsErrorBar(form); }, [&] {
        atEnd = ListTexts(form);
        form.reject();
    });
    form.exec();
    ASSERT_EQ(atEnd.size(), 50);
    EXPECT_EQ(atEnd.front(), "Nline 4");
    EXPECT_EQ(atEnd[47], "Nline 51");
    EXPECT_EQ(atEnd[48], "FIt did not work.");
    EXPECT_EQ(atEnd.back(), "FFinished.");
}

TEST_F(LongProgressForm, TheCountdownStepsOnTheProgramClockBelowZero)
{
    qvp::TManualClock clock;
    // Must come before the form, so that the form reads the manual clock from the start, and is
    // destroyed after it.
    qvp::TClockOverride useClock(clock);
    TLongProgressForm form(operation);
    QLabel* number = Label(form, "CountdownEdit");
    // Called straight from the test, without exec: the form shows the line at once, and the event
    // loop turns only inside SpinUntil.
    operation.AddProgress("Waiting for tool to switch to survey mode.", 3);
    QStringList shown{number->text()};
    for (int i = 0; i < 4; ++i) {
        const QString before = number->text();
        clock.Advance(1000);
        // Waiting for each change before the next advance keeps the steps apart. Two advances seen
        // by a single tick would skip a number.
        ASSERT_TRUE(SpinUntil([&] { return number->text() != before; }));
        shown << number->text();
    }
    EXPECT_EQ(shown, (QStringList{"3", "2", "1", "0", "-1"}));
    EXPECT_EQ(Label(form, "CountdownLabel")->text(), "Waiting for tool to switch to survey mode.");
    operation.SetCounterLine("Sending starting parameters.", 0);
    operation.SetCounterValue(5);
    // A countdown from 5 would show 2 after these three seconds.
    clock.Advance(3000);
    // A counter stands still: the timer has ticked, the text is unchanged.
    std::atomic<int> ticks{0};
    QTimer after;
    QObject::connect(&after, &QTimer::timeout, [&] { ++ticks; });
    // Two ticks at twice the poll period span four periods of the window's own timer, enough for
    // it to have looked at the clock.
    after.start(TLongProgressForm::CountdownPollMs * 2);
    ASSERT_TRUE(SpinUntil([&] { return ticks >= 2; }));
    EXPECT_EQ(number->text(), "5");
}

// The running bar's marquee moves on frames of its own, MarqueeFrameMs
// apart; the style's busy animation, which would wake the program at the
// display's rate for as long as a question waits, never runs behind it.
TEST_F(LongProgressForm, TheRunningBarsBlockMovesOnItsOwnFramesWithoutTheStylesAnimation)
{
    TLongProgressForm form(operation);
    auto* bar = form.findChild<TMarqueeBar*>("ProgressBar");
    ASSERT_NE(bar, nullptr);
    // Counts the events by which Qt's style animations ask a widget to repaint. Returning false
    // lets every event go on to the bar, so watching does not change its behaviour.
    struct TAnimationUpdates : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::StyleAnimationUpdate) ++count;
            return false;
        }
    } updates;
    bar->installEventFilter(&updates);
    QImage running;
    int frame = -1;
    // Starts at the failing value, so the check below cannot pass if the look at the bar never
    // took place.
    bool animated = true;
    operation.Work = [&](TScriptedLongOperation& o) {
        o.AddProgress("Waiting for the tool.");
        // Three frames of the bar's own: the window's loop has run through
        // many of the display's.
        int steps = 0, last = -1;
        // The first look only sets the starting frame; three changes after it are needed. If the
        // UI thread could not be reached, the look does not count and is tried again.
        const bool stepped = WaitUntil([&] {
            int now = -1;
            if (!qvp::RunOnUiThread([&] { now = bar->Frame(); })) return false;
            if (last >= 0 && now != last) ++steps;
            last = now;
            return steps >= 3;
        });
        (void)qvp::RunOnUiThread([&] {
            // Leaves the picture null, which the assertion after exec reports as a bar that did
            // not move.
            if (!stepped) return;
            // Frame number and picture are taken in one call on the UI thread, so the bar cannot
            // step between them and the probes can be matched to this frame.
            frame = bar->Frame();
            running = form.grab().toImage();
            running.save(QString::fromStdString((ArtefactDir() / "LongProgress-Marquee.png").string()));
            animated = !bar->findChildren<QAbstractAnimation*>().isEmpty();
        });
    };
    EXPECT_EQ(form.exec(), QDialog::Accepted);
    bar->removeEventFilter(&updates);
    ASSERT_FALSE(running.isNull()) << "the bar's frames did not move";
    EXPECT_EQ(updates.count, 0);
    EXPECT_FALSE(animated);
    const TMarqueeGeometry designed(RunningBar);
    const TMarqueeGeometry::TProbes probes = designed.Probe(running, frame, bar->palette().color(QPalette::Highlight));
    EXPECT_EQ(probes.Wrong, std::vector<std::string>{}) << "frame " << frame;
    // This and the next check demand enough points both on and off the block, since an empty Wrong
    // list would mean little if hardly anything had been probed.
    EXPECT_GT(probes.OnBlock, 3 * (designed.BlockWidth - 4));
    EXPECT_GT(probes.Off, 3 * (designed.Track.width() - designed.BlockWidth - 4));
    EXPECT_FALSE(bar->IsMarqueeRunning()) << "the window has closed";
}

// An operator who takes a long time over each question: while it waits the
// program's clock moves on and the window's timer runs several times.
class TSlowOperator : public qvp::IUserDialogs {
public:
    // Keeps references only, so the clock and the label must outlive this object.
    TSlowOperator(qvp::TManualClock& clock, QLabel& number) : clock_(clock), number_(number) {}
    std::int32_t MessageBox(const std::string&, const std::string&, std::int32_t) override
    {
        Wait();
        return qvp::answer::Yes;
    }
    std::string OpenFile(const qvp::TFileDialogRequest&) override { return {}; }
    std::string SaveFile(const qvp::TFileDialogRequest&) override
    {
        Wait();
        return {};
    }
    // The number box's text at seconds 30, 60 and 90 of each question that waits.
    QStringList shownWhileAsked;

private:
    // Needs the UI thread, as it runs a QTimer and reads a label.
    void Wait()
    {
        // Ninety seconds go by; now and then the window's timer is let run.
        for (int second = 1; second <= 90; ++second) {
            clock_.Advance(1000);
            // No events are handled in the seconds between, so the window's timer finds the clock
            // thirty seconds further on each time.
            if (second % 30 != 0) continue;
            std::atomic<int> ticks{0};
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, [&] { ++ticks; });
            poll.start(TLongProgressForm::CountdownPollMs);
            SpinUntil([&] { return ticks >= 2; });
            shownWhileAsked << number_.text();
        }
    }
    qvp::TManualClock& clock_;
    QLabel& number_;
};

TEST_F(LongProgressForm, TheCountdownStandsStillWhileTheOperatorIsAsked)
{
    qvp::TManualClock clock;
    qvp::TClockOverride useClock(clock);
    TLongProgressForm form(operation);
    QLabel* number = Label(form, "CountdownEdit");
    TSlowOperator slow(clock, *number);
    // Takes the place of the fixture's dialogs while keeping its dispatcher. Declared after the
    // slow operator, so it ends before that is destroyed.
    qvp::TUiServicesScope asking(&dispatcher, &slow);
    QStringList afterwards;
    operation.Work = [&](TScriptedLongOperation& o) {
        // Two questions of ninety seconds follow. If the count ran on through them, it would stand
        // at 15 - 180 = -165 instead of 15.
        o.AddProgress("Checking DH modem status.", 15);
        TUserResponse question;
        question.Ask("Confirm Tool Power Setting", "Is the tool powered by the modem?", qvp::mb::YesNo);
        TUserResponse file;
        file.AskSaveFile("Tool Log", "Text (*.txt)|*.txt", "txt");
        // Answered: the count goes on from where it stood.
        const auto shown = [&] {
            QString text;
            (void)qvp::RunOnUiThread([&] { text = number->text(); });
            return text;
        };
        // The first value shows that none of the waiting time is charged afterwards, the second,
        // one second later, that the count runs again.
        afterwards << shown();
        clock.Advance(1000);
        // Until the window's next look at the clock; the guard is for a hang only.
        (void)WaitUntil([&] { return shown() != afterwards.front(); });
        afterwards << shown();
    };
    EXPECT_EQ(form.exec(), QDialog::Accepted);
    // With nothing recorded the loop below would pass without checking anything.
    ASSERT_FALSE(slow.shownWhileAsked.isEmpty());
    for (const QString& shown : slow.shownWhileAsked) EXPECT_EQ(shown.toStdString(), "15");
    EXPECT_EQ(afterwards.join(' ').toStdString(), "15 14");
}

// A line wider than the list (a reason naming a long path, a word with no
// blank in it) is wrapped over a row of its own height, each of its lines
// within the list and the kind block over all of it; a short line keeps one
// line's height, and Copy gives the text as it was written.
TEST_F(LongProgressForm, ALongLineIsWrappedWithinTheListAndCopiedWhole)
{
    // Ninety letters without a blank force a break inside a word, while the blanks in the file
    // name allow ordinary ones.
    const std::string path = "/srv/" + std::string(90, 'x') + "/North Pad 7.qvd";
    const std::string reason = "Survey data not saved: the survey file " + path +
                               " could not be written: the disk is full.\n\nFree some space, then press Restart.";
    operation.Succeeds = false;
    operation.Work = [&](TScriptedLongOperation& o) {
        o.AddSuccess("Tool information received.");
        o.AddFailure(reason);
    };
    TLongProgressForm form(operation);
    QImage failed;
    QString clipboard;
    When(
        &form, [&] { return ShowsErrorBar(form); },
        [&] {
        failed = form.grab().toImage();
        failed.save(QString::fromStdString((ArtefactDir() / "LongProgress-LongLine.png").string()));
        clipboard = QString::fromStdString(operation.ClipboardText());
        form.reject();
        });
    form.exec();
    ASSERT_FALSE(failed.isNull());
    ASSERT_EQ(List(form)->count(), 4);
    const QFontMetrics metrics = List(form)->fontMetrics();
    // The text starts at x 20, after the fifteen pixel block and a gap of five.
    const int textWidth = List(form)->viewport()->width() - 20;
    const QString shown = List(form)->item(1)->text();
    ASSERT_TRUE(shown.startsWith('F'));
    // The wrapping is stored in the item's text as line breaks. The kind letter is cut off first,
    // as it is not part of the message.
    const QStringList lines = shown.mid(1).split('\n');
    EXPECT_GE(lines.size(), 6) << shown.toStdString();
    for (const QString& line : lines) EXPECT_LE(metrics.horizontalAdvance(line), textWidth) << line.toStdString();
    // Nothing lost or added but the breaks.
    EXPECT_EQ(QString(shown.mid(1)).remove('\n').remove(' '), QString::fromStdString(reason).remove('\n').remove(' '));
    const QRect shortRow = List(form)->visualItemRect(List(form)->item(0));
    const QRect longRow = List(form)->visualItemRect(List(form)->item(1));
    EXPECT_EQ(shortRow.height(), metrics.height() + 2);
    // Only a lower bound, so the row may have some margin, but no line may be cut off.
    EXPECT_GE(longRow.height(), static_cast<int>(lines.size()) * metrics.lineSpacing());
    ASSERT_LT(longRow.bottom(), failed.height());
    for (const int y : {longRow.top(), longRow.center().y(), longRow.bottom()})
        EXPECT_EQ(failed.pixelColor(7, y), QColor(127, 34, 34)) << y;
    // The reason is looked for with only its own two line breaks, so a copy taken from the wrapped
    // row text would fail.
    EXPECT_TRUE(clipboard.contains("F" + QString::fromStdString(reason))) << clipboard.toStdString();
}

TEST_F(LongProgressForm, CopyGivesTheFailedLinesAndCloses)
{
    operation.Succeeds = false;
    operation.Work = [](TScriptedLongOperation& o) { o.AddFailure("Could not communicate with tool."); };
    TLongProgressForm form(operation);
    // Copy closes the window as well, so nothing else is needed for exec to return.
    When(&form, [&] { return ShowsErrorBar(form); }, [&] { ButtonNamed(form, "CopyBtn")->click(); });
    EXPECT_EQ(form.exec(), QDialog::Accepted);
    EXPECT_EQ(QApplication::clipboard()->text(),
              "FCould not communicate with tool.\nFIt did not work.\nFFinished.");
}

TEST_F(LongProgressForm, RestartRunsAgainWithAnEmptyList)
{
    operation.Succeeds = false;
    operation.Work = [](TScriptedLongOperation& o) { o.AddFailure("First go failed."); };
    TLongProgressForm form(operation);
    // The next run's outcome and Work are set before the click, which starts that run. Restart
    // stays within the same exec, which returns only when the second run has succeeded and closed
    // the window.
    When(&form, [&] { return ShowsErrorBar(form); }, [&] {
        operation.Succeeds = true;
        operation.Work = [](TScriptedLongOperation& again) { again.AddSuccess("Second go."); };
        ButtonNamed(form, "RestartBtn")->click();
    });
    EXPECT_EQ(form.exec(), QDialog::Accepted);
    EXPECT_EQ(operation.WorkersStarted, 2);
    EXPECT_EQ(ListTexts(form), (QStringList{"SSecond go.", "SIt worked.", "SFinished."}));
    EXPECT_FALSE(ShowsErrorBar(form));
}

TEST_F(LongProgressForm, AFailureLeftOnScreenStopsTheCountdownTimerAndRestartRunsIt)
{
    // A result window can stay up for hours at an idle well site: nothing in it may tick.
    operation.Succeeds = false;
    // Each flag starts at the opposite of what is expected, so a look that never happens fails the
    // test.
    bool tickingWhileRunning = false, tickingInSecondRun = false, tickingWhileShown = true, secondRunSeen = false;
    TLongProgressForm form(operation);
    auto* timer = form.findChild<QTimer*>("CountdownTimer");
    ASSERT_NE(timer, nullptr);
    operation.Work = [&](TScriptedLongOperation& o) {
        o.AddProgress("Waiting for tool.", 5);
        (void)qvp::RunOnUiThread([&] { tickingWhileRunning = timer->isActive(); });
    };
    When(&form, [&] { return ShowsErrorBar(form); }, [&] {
        tickingWhileShown = timer->isActive();
        operation.Work = [&](TScriptedLongOperation& o) {
            o.AddProgress("Waiting for tool.", 5);
            (void)qvp::RunOnUiThread([&] {
                tickingInSecondRun = timer->isActive();
                secondRunSeen = true;
            });
        };
        ButtonNamed(form, "RestartBtn")->click();
        // The error bar alone is not enough here: the first run's full bar could still satisfy the
        // condition before the second run has begun. secondRunSeen is set on the UI thread during
        // that run, together with the timer's state.
        When(&form, [&] { return secondRunSeen && ShowsErrorBar(form); }, [&] { form.reject(); });
    });
    form.exec();
    EXPECT_TRUE(tickingWhileRunning);
    EXPECT_FALSE(tickingWhileShown);
    EXPECT_TRUE(tickingInSecondRun);
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(operation.WorkersStarted, 2);
}

TEST_F(LongProgressForm, DoneStopsAndCloses)
{
    operation.Succeeds = false;
    TLongProgressForm form(operation);
    When(&form, [&] { return ShowsErrorBar(form); }, [&] { ButtonNamed(form, "DoneBtn")->click(); });
    EXPECT_EQ(form.exec(), QDialog::Accepted);
    // Done asks for a stop even though the run has already ended, and exactly once.
    EXPECT_EQ(operation.Stops, 1);
    EXPECT_TRUE(operation.IsDone());
}

TEST_F(LongProgressForm, RejectedWhileRunningItStopsTheOperation)
{
    // A worker that goes on until it is told to stop (half a minute at most).
    std::atomic<bool> stoppedByRequest{false};
    // The flag is atomic because the worker writes it and the test reads it. If no stop arrives,
    // WaitUntil gives false and the check after exec fails.
    operation.Work = [&](TScriptedLongOperation& o) {
        o.AddProgress("Reading.");
        stoppedByRequest = WaitUntil([&] { return o.Stops > 0; });
    };
    TLongProgressForm form(operation);
    // Escape, a close, or the program's shutdown dismissing its dialogs.
    When(&form, [&] { return operation.IsRunning(); }, [&] { form.reject(); });
    EXPECT_EQ(form.exec(), QDialog::Rejected);
    EXPECT_TRUE(stoppedByRequest);
    EXPECT_EQ(operation.Stops, 1);
    EXPECT_FALSE(operation.IsRunning());
    EXPECT_EQ(operation.WorkersStarted, 1);
}

TEST_F(LongProgressForm, AQuestionClosedDuringARunLeavesOneWorker)
{
    // The answer is laid ready before the run, since the worker's message box will ask for it
    // while exec is blocking.
    dialogs.Press(qvp::answer::Ok);
    TLongProgressForm form(operation);
    operation.Work = [&](TScriptedLongOperation& o) {
        o.ShowMessageText("Tool flags were cleared.");
        // The box has closed: the window is active again.
        (void)qvp::RunOnUiThread([&] {
            QEvent activate(QEvent::WindowActivate);
            // sendEvent delivers before it returns and does not take ownership, so the event can
            // live on the stack. A form that started its operation on every activation would count
            // two workers here.
            QCoreApplication::sendEvent(&form, &activate);
        });
        o.AddSuccess("Carried on.");
    };
    EXPECT_EQ(form.exec(), QDialog::Accepted);
    EXPECT_EQ(operation.WorkersStarted, 1);
    EXPECT_EQ(dialogs.AskedCount(), 1u);
    EXPECT_EQ(ListTexts(form).front(), "SCarried on.");
}
