// The tool status presenter over the program's tool thread (no link): the
// time displays of the main window and the compass window, the measurement
// panel's colour probed in a picture of it, and the status texts.
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include <QAction>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QWidget>

#include <gtest/gtest.h>

#include "core/Settings/TimerSettings.h"
#include "core/ToolState/QVState.h"
#include "gui/Forms/Compass.h"
#include "gui/Presenters/QVPresenter.h"
#include "gui/Presenters/QVThreadPresenter.h"
#include "platform/MessageBoxCodes.h"
#include "tests/core/ToolThread/ToolHarness.h"
#include "tests/gui/Painters/PainterFixture.h"

namespace {

constexpr int PanelWidth = 120;
constexpr int PanelHeight = 30;
constexpr std::int32_t Duration = 1000;

class QVPresenterTest : public ::testing::Test {
protected:
    QVPresenterTest()
    {
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(clock);
        layout->addWidget(survey);
        layout->addWidget(panel);
        layout->addWidget(bar);
        panel->setFixedSize(PanelWidth, PanelHeight);
        clock->setMinimumWidth(PanelWidth);
        survey->setMinimumWidth(PanelWidth);
        bar->setRange(0, 1000);
        presenter.AddTimers(clock, survey, panel, bar);
        presenter.AddTimers(nullptr, compass.SurveyTimeLabel, compass.MeasurementTimePanel,
                            compass.MeasurementProgressBar);
        window.show();
        compass.show();
    }
    void TearDown() override
    {
        thread->StopTimer();
        // Closing while the tool surveys asks whether to reset it: no.
        if (h.tool.IsInSurvey()) h.progress.dialogs.Press(qvp::answer::No);
        thread.reset();
    }

    // Colour of the panel's background, probed in its corners away from the text.
    static void ExpectPanelColour(QLabel* label, const QColor& want, const std::string& name)
    {
        const QImage image = label->grab().toImage();
        SaveArtefact(image, name);
        const int w = image.width();
        const int h = image.height();
        for (const QPoint p : {QPoint(2, 2), QPoint(w - 3, 2), QPoint(w - 3, h - 3)}) {
            EXPECT_EQ(QColor(image.pixel(p)).name().toStdString(), want.name().toStdString())
                << name << " at " << p.x() << "," << p.y();
        }
        // The time must read on every colour: some pixels of the text are dark.
        int dark = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) dark += qGray(image.pixel(x, y)) < 80 ? 1 : 0;
        EXPECT_GT(dark, 20) << name << ": the time is not readable";
    }

    TToolHarness h;
    QObject owner;
    std::unique_ptr<TQVThreadPresenter> thread =
        std::make_unique<TQVThreadPresenter>(h.main, nullptr, &owner, h.packetsLog, h.commLog);
    TQVPresenter presenter{h.tool, *thread};
    QWidget window;
    QLabel* clock = new QLabel;
    QLabel* survey = new QLabel;
    QLabel* panel = new QLabel;
    QProgressBar* bar = new QProgressBar;
    TCompass compass{nullptr, (h.folder.Path() / "forms").string()};
};

struct TColourCase {
    double Fraction;
    QColor Colour;
};

TEST_F(QVPresenterTest, TheMeasurementPanelsTakeTheColourOfTheMeasurementsProgress)
{
    const TColourCase cases[] = {
        {0.0, QColor(255, 255, 255)},  {0.01, QColor(255, 255, 255)}, {0.25, QColor(255, 168, 101)},
        {0.75, QColor(172, 237, 96)}, {1.0, QColor(89, 255, 91)},    {1.5, QColor(89, 255, 91)},
    };
    h.tool.StartSurvey(true);
    h.tool.StartWirelineMeasurement(Duration);
    const std::int64_t start = h.tool.GetMeasurementStartTime();
    for (const TColourCase& c : cases) {
        const std::string name = "MeasurementPanel-" + std::to_string(static_cast<int>(c.Fraction * 100));
        EXPECT_EQ(TQVPresenter::MeasurementColour(c.Fraction), c.Colour) << c.Fraction;
        presenter.RefreshAt(start + static_cast<std::int64_t>(c.Fraction * Duration));
        ExpectPanelColour(panel, c.Colour, name);
        ExpectPanelColour(compass.MeasurementTimePanel, c.Colour, "Compass" + name);
        const int full = static_cast<int>(std::min(c.Fraction, 1.0) * bar->maximum());
        EXPECT_EQ(bar->value(), full);
        EXPECT_EQ(compass.MeasurementProgressBar->value(),
                  static_cast<int>(std::min(c.Fraction, 1.0) * compass.MeasurementProgressBar->maximum()));
    }
}

TEST_F(QVPresenterTest, TheCompassGroupHasNoClockAndFollowsTheMainGroup)
{
    h.tool.StartSurvey(false);
    h.tool.StartMemoryMeasurement(Duration);
    const std::int64_t start = h.tool.GetMeasurementStartTime();
    const std::int64_t now = start + 3725;
    presenter.RefreshAt(now);
    // The survey started in the same second as the measurement or the one before.
    const std::int64_t surveyElapsed = h.tool.GetSurveyElapsedAt(now);
    ASSERT_TRUE(surveyElapsed == 3725 || surveyElapsed == 3726) << surveyElapsed;
    EXPECT_EQ(survey->text().toStdString(), surveyElapsed == 3725 ? "01:02:05" : "01:02:06");
    EXPECT_EQ(compass.SurveyTimeLabel->text(), survey->text());
    EXPECT_EQ(panel->text(), "01:02:05");
    EXPECT_EQ(compass.MeasurementTimePanel->text(), panel->text());
    EXPECT_EQ(clock->text().size(), 8);
    SaveArtefact(window.grab().toImage(), "TimersMain");
    SaveArtefact(compass.grab().toImage(), "TimersCompass");
}

TEST_F(QVPresenterTest, WithoutASurveyTheTimesAreZeroAndThePanelWhite)
{
    presenter.Refresh();
    EXPECT_EQ(survey->text(), "00:00:00");
    EXPECT_EQ(panel->text(), "00:00:00");
    EXPECT_EQ(bar->value(), 0);
    ExpectPanelColour(panel, Qt::white, "MeasurementPanel-idle");
}

TEST_F(QVPresenterTest, TheNextRefreshComesJustAfterTheSecondTheClockShowedTurns)
{
    // Shown a millisecond before its second turns, the clock must show the
    // next second a few milliseconds later, not skip it.
    struct TCase {
        int ShownMs, DelayMs;
    };
    const TCase cases[] = {{999, 6}, {500, 505}, {0, 1005}};
    for (const TCase& c : cases) {
        presenter.RefreshAt(TQVState::UnixNow(), QTime(12, 34, 56, c.ShownMs));
        EXPECT_EQ(clock->text(), "12:34:56");
        EXPECT_EQ(presenter.NextRefreshMs(100), c.DelayMs) << c.ShownMs;
    }
}

TEST_F(QVPresenterTest, StatusTextsBeforeTheToolAnswered)
{
    EXPECT_EQ(presenter.ConnectionText(), "NOT CONNECTED");
    EXPECT_EQ(presenter.SerialNumberText(), "-");
    EXPECT_EQ(presenter.VersionText(), "-");
    EXPECT_EQ(presenter.RevisionText(), "-");
    EXPECT_EQ(presenter.MemoryUsageText(), "");
}

TEST_F(QVPresenterTest, TheToolMenuGetsItsCaptions)
{
    QAction resync("x"), systemInfo("x"), details("x"), reset("&Reset Tool");
    presenter.BindToolInfoActions(&resync, &systemInfo, &details);
    EXPECT_EQ(resync.text(), "&Resync With Tool");
    EXPECT_EQ(systemInfo.text(), "&System Info Update");
    EXPECT_EQ(details.text(), "Get Tool &Details");
    QAction modemStatus("x"), modemReset("x");
    presenter.BindModemActions(&modemStatus, &modemReset);
    EXPECT_EQ(modemStatus.text(), "&Modem Status");
    EXPECT_EQ(modemReset.text(), "Reset &Modem");
}

// The presenter's own tick: a time-up memory measurement ends without a link,
// and the survey counter moves.
TEST_F(QVPresenterTest, TheToolThreadPresentersTickEndsATimeUpMemoryMeasurement)
{
    EXPECT_TRUE(thread->Timer()->isActive());
    EXPECT_EQ(thread->Timer()->interval(), 100);
    thread->StopTimer();
    EXPECT_FALSE(thread->Timer()->isActive());
    TTimerSettings& timers = h.settings.GetTimerSettings();
    timers.ResetTicks();
    h.tool.StartSurvey(false);
    h.tool.StartMemoryMeasurement(0);
    ASSERT_FALSE(thread->IsConnected());
    thread->TimerTick();
    EXPECT_FALSE(h.tool.IsMemoryMeasurementRunning());
    EXPECT_FALSE(timers.IsSystemInfoDue()) << "the counter moved on from 0";
}

// The presenter's timer has work only while the tool surveys: outside a
// survey (and during a wireline measurement) a tick stops it, and the state
// turning to surveying, on whichever thread, starts it again.
TEST_F(QVPresenterTest, TheToolThreadPresentersTimerRestsUntilTheToolSurveys)
{
    QTimer& timer = *thread->Timer();
    // What another thread queued for the timer is served here.
    const auto runs = [&timer] {
        QCoreApplication::sendPostedEvents();
        return timer.isActive();
    };
    thread->TimerTick();
    EXPECT_FALSE(runs()) << "idle";
    h.tool.StartSurvey(false);
    EXPECT_TRUE(runs()) << "a survey started";
    EXPECT_EQ(timer.interval(), TQVThreadPresenter::TimerIntervalMs);
    thread->TimerTick();
    EXPECT_TRUE(runs()) << "surveying";
    h.tool.StartWirelineMeasurement(60);
    thread->TimerTick();
    EXPECT_FALSE(runs()) << "a wireline measurement";
    std::thread([this] { h.tool.StopMeasurement(); }).join();
    EXPECT_TRUE(runs()) << "the measurement ended on another thread";
    EXPECT_EQ(timer.interval(), TQVThreadPresenter::TimerIntervalMs);
    h.tool.EndSurvey();
    thread->TimerTick();
    EXPECT_FALSE(runs()) << "the survey ended";
    // Stopped for good: a survey no longer wakes it.
    thread->StopTimer();
    std::thread([this] { h.tool.StartSurvey(true); }).join();
    EXPECT_FALSE(runs()) << "after StopTimer";
}

}  // namespace
