// The memory download in the long-operation window, offscreen, shown through
// the window host as the tool actions open it: the simulated tool behind the
// fake USB device on the manual clock.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "core/Connections/ActiveConnection.h"
#include "core/Connections/ConnectionState.h"
#include "core/DataModels/RawStations.h"
#include "core/DataModels/SurveyData.h"
#include "core/DataModels/TimeDepthLog.h"
#include "core/LongProgress/DownloadData/DownloadDataForm.h"
#include "core/LongProgress/StartSurvey/StartSurveyForm.h"
#include "core/Settings/OptionSettings.h"
#include "core/Settings/SettingsManager.h"
#include "core/Tool/QVTool.h"
#include "gui/Forms/LongProgressForm.h"
#include "gui/Forms/LongProgressFormHost.h"
#include "gui/QtPlatform/QtUiDispatcher.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"
#include "tests/gui/Forms/FormTestTools.h"
#include "tests/sim/SyntheticStation.h"
#include "tests/sim/lib/SimD2XXDevice.h"
#include "tests/sim/lib/SimTool.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/FakeD2XXDriver.h"
#include "tests/support/RecordingDepthPresenter.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int DownloadWidth = 454;
constexpr int DownloadHeight = 408;
// Finished: the button row 41 at the bottom, the bar 40 above it.
const QRect DownloadFinishedBar(0, DownloadHeight - 81, DownloadWidth, 40);

class DownloadDataWindow : public ::testing::Test {
protected:
    qvp::TManualClock manual;
    qvp::TClockOverride useManual{manual};
    qvp::TQtUiDispatcher dispatcher;
    TScriptedDialogs dialogs;
    qvp::TUiServicesScope services{&dispatcher, &dialogs};
    qvp::TFakeD2XXDriver driver;
    qvp::TD2XXDriverOverride useDriver{driver};
    qvsim::TSimTool sim;
    std::unique_ptr<qvsim::TSimD2XXDevice> usb;
    TCapturedLog comm, software, packets;
    std::unique_ptr<TActiveConnection> active;
    TTempDir folder;
    TSettingsManager settings{folder.Path().string()};
    TQVTool tool{(folder.Path() / "data").string()};
    TSurveyData survey{settings, tool.Calibration(), software.Log()};
    TRecordingDepthPresenter depth{100.0, 10.0};
    TLongProgressFormHost host;

    void SetUp() override
    {
        const qvsim::TSynthCalibration cal = qvsim::ExampleToolCalibration();
        sim.SetCalibrationRecord(cal.RecordBytes());
        qvsim::TSimDigest digest;
        digest.serial = cal.serial;
        sim.SetDigest(digest);
        usb = std::make_unique<qvsim::TSimD2XXDevice>(driver, sim, qvp::TFakeD2XXDevice{0, "TL0001", "KRV 4KZDGyro"});
        active = std::make_unique<TActiveConnection>(comm.Log(), software.Log());
        ASSERT_TRUE(active->bConnect());
        active->ConnectionState().SetDirect();
        active->GetCommunicator().EnablePrefixedCommands();
        active->GetCommunicator().EnableOnesComplement();
        settings.GetOptionSettings().SetSurveyDataDirectory((folder.Path() / "surveys").string());
        ASSERT_TRUE(settings.GetOptionSettings().SetSurveyName("North Pad 7"));
        ILongProgressHost::Install(&host);
    }
    void TearDown() override
    {
        ILongProgressHost::Install(nullptr);
        active->bDisconnect();
    }
    void StoreThreeStations(const std::string& name)
    {
        qvsim::TSimStoredSurvey stored{name, {}};
        for (std::uint16_t i = 1; i <= 3; ++i) {
            qvsim::TSimGyro gyro;
            gyro.station = i;
            gyro.timestamp = 1700000000u + 60u * i;
            stored.stations.push_back(gyro);
        }
        sim.AddSurvey(stored);
    }
    std::unique_ptr<TDownloadDataForm> Form()
    {
        return std::make_unique<TDownloadDataForm>(depth, survey, settings, tool, active->GetCommunicator(),
                                                   software.Log(), packets.Log());
    }
    // Shows `form` until it has finished with its closing lines and stays
    // open, without the error bar, its row `row` on screen with the
    // warning's olive block; then presses Done. The list's texts.
    QStringList ShowUntilDone(TDownloadDataForm& form, const QString& row, const char* screenshot)
    {
        QStringList texts;
        QImage shown;
        QRect rowRect;
        bool errorBar = true;
        When(
            qApp,
            [] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            auto* buttons = dialog ? dialog->findChild<QWidget*>("BtnGridPanel") : nullptr;
            auto* list = dialog ? dialog->findChild<QListWidget*>("ProgressListBox") : nullptr;
            // Finished, with its closing lines written.
            return dialog && dialog->windowTitle() == "Download Data" && buttons && buttons->isVisible() && list &&
                   list->count() > 0 && list->item(list->count() - 1)->text() == "SFinished.";
            },
            [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            auto* list = dialog->findChild<QListWidget*>("ProgressListBox");
            for (int i = 0; i < list->count(); ++i) {
                texts << list->item(i)->text();
                if (texts.back() == row) rowRect = list->visualItemRect(list->item(i));
            }
            auto* bar = dialog->findChild<QProgressBar*>("ProgressBar");
            errorBar = bar->maximum() > 0 && bar->value() == bar->maximum();
            shown = dialog->grab().toImage();
            shown.save(QString::fromStdString((ArtefactDir() / screenshot).string()));
            dialog->findChild<QPushButton*>("DoneBtn")->click();
        });
        EXPECT_TRUE(ILongProgressHost::Show(form));
        EXPECT_TRUE(texts.contains(row)) << texts.join(" | ").toStdString();
        EXPECT_FALSE(errorBar) << "nothing failed";
        EXPECT_FALSE(shown.isNull());
        // The row is on screen, marked by the warning's olive block.
        EXPECT_TRUE(rowRect.isValid());
        EXPECT_TRUE(QRect(QPoint(0, 0), shown.size()).contains(rowRect.center()));
        if (!shown.isNull()) {
            EXPECT_EQ(shown.pixelColor(7, rowRect.center().y()), QColor(127, 127, 34));
        }
        return texts;
    }
};

}  // namespace

TEST_F(DownloadDataWindow, ADownloadRunsInTheWindowWhichClosesWhenItSucceeds)
{
    StoreThreeStations("North Pad 7");
    auto form = Form();
    ASSERT_TRUE(ILongProgressHost::Show(*form));
    EXPECT_EQ(survey.GetRawStations()->GetCount(), 3);
    EXPECT_DOUBLE_EQ(depth.GetCurrentDepth(), 130.0);
    const auto& entries = form->Entries();
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(entries[entries.size() - 2], "SData downloaded.");
}

TEST_F(DownloadDataWindow, AFailedDownloadStaysOpenWithItsLines)
{
    StoreThreeStations("South Pad 2");
    auto form = Form();
    QImage failed;
    QString title;
    QStringList texts;
    QRect lastRow;
    When(qApp, [] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        auto* bar = dialog ? dialog->findChild<QProgressBar*>("ProgressBar") : nullptr;
        return bar && bar->maximum() > 0 && bar->value() == bar->maximum();
    }, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        title = dialog->windowTitle();
        auto* list = dialog->findChild<QListWidget*>("ProgressListBox");
        for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
        lastRow = list->visualItemRect(list->item(list->count() - 1));
        failed = dialog->grab().toImage();
        failed.save(QString::fromStdString((ArtefactDir() / "DownloadData-Failed.png").string()));
        dialog->findChild<QPushButton*>("DoneBtn")->click();
    });
    ASSERT_TRUE(ILongProgressHost::Show(*form));
    EXPECT_EQ(title, "Download Data");
    ASSERT_GE(texts.size(), 3);
    EXPECT_TRUE(texts.contains("NSurvey name not found on tool. Check correct survey name used."));
    EXPECT_EQ(texts[texts.size() - 2], "FCould not download data.");
    EXPECT_EQ(texts.back(), "FFinished.");
    EXPECT_FALSE(texts.contains("SDone downloading data.")) << "no green line in a failure";
    ASSERT_FALSE(failed.isNull());
    // The closing rows' kind blocks are red, and so is the full bar.
    for (const int x : {0, 7, 14}) EXPECT_EQ(failed.pixelColor(x, lastRow.center().y()), QColor(127, 34, 34)) << x;
    const QColor bar = failed.pixelColor(DownloadFinishedBar.center());
    EXPECT_GT(bar.red(), 200);
    EXPECT_LT(bar.green(), 80);
    EXPECT_EQ(survey.GetRawStations()->GetCount(), 0);
}

// A download whose time/depth entries found no station reads as done but
// stays on screen with its count until the operator closes it.
TEST_F(DownloadDataWindow, ADownloadThatFindsNoEntryStaysOpenWithItsCount)
{
    StoreThreeStations("North Pad 7");
    // Far from every stored station's time: each entry's search finds nothing.
    for (const std::int32_t t : {1600000000, 1600000600, 1600001200})
        ASSERT_TRUE(survey.AddTimeDepthEntry(t, 30, 100.0));
    ASSERT_FALSE(survey.UseFullDataDump());
    auto form = Form();
    const QStringList texts = ShowUntilDone(*form, "W0 of 3 entries found.", "DownloadData-NoEntryFound.png");
    ASSERT_GE(texts.size(), 2);
    EXPECT_EQ(texts[texts.size() - 2], "SData downloaded.");
    EXPECT_EQ(form->ShortfallText(), "0 of 3 entries found.");
}

// Download Data a second time over the same stored survey: nothing is added
// again, and the window stays open saying how many readings were held.
TEST_F(DownloadDataWindow, ASecondDownloadStaysOpenSayingHowManyReadingsWereHeld)
{
    StoreThreeStations("North Pad 7");
    ASSERT_TRUE(ILongProgressHost::Show(*Form()));
    ASSERT_EQ(survey.GetRawStations()->GetCount(), 3);
    auto form = Form();
    const QStringList texts = ShowUntilDone(*form, "W3 stations were already in the survey: not added again.",
                                            "DownloadData-ReadingsHeld.png");
    EXPECT_TRUE(texts.contains("S0 Stations processed and added to survey")) << texts.join(" | ").toStdString();
    ASSERT_GE(texts.size(), 2);
    EXPECT_EQ(texts[texts.size() - 2], "SData downloaded.");
    EXPECT_EQ(survey.GetRawStations()->GetCount(), 3);
    EXPECT_DOUBLE_EQ(depth.GetCurrentDepth(), 130.0);
}

// Each tool operation's Stop button names what it stops.
TEST_F(DownloadDataWindow, EachOperationsStopButtonNamesItsOperation)
{
    TStartSurveyForm start(true, settings, tool, active->GetCommunicator(), software.Log(), packets.Log());
    auto download = Form();
    const struct {
        TLongProgress& operation;
        const char* caption;
        const char* screenshot;
    } cases[] = {{start, "Stop Starting Survey", "StartSurvey-Running.png"},
                 {*download, "Stop Downloading", "DownloadData-Running.png"}};
    for (const auto& c : cases) {
        TLongProgressForm window(c.operation);
        window.show();
        auto* stop = window.findChild<QPushButton*>("CancelBtn");
        ASSERT_NE(stop, nullptr);
        EXPECT_EQ(stop->text(), c.caption);
        EXPECT_LE(stop->fontMetrics().horizontalAdvance(stop->text()), stop->width()) << c.caption;
        window.grab().save(QString::fromStdString((ArtefactDir() / c.screenshot).string()));
    }
}

// A download whose save into the survey file is refused (one of its
// time/depth entries was read from another copy of the survey's file) says
// why on its window: the operator reads the whole reason and what to do,
// every line of it within the window's list.
TEST_F(DownloadDataWindow, TheReasonADownloadWasNotSavedIsWholeOnItsWindow)
{
    StoreThreeStations("North Pad 7");
    ASSERT_TRUE(survey.AddTimeDepthEntry(1700000060, 30, 100.0));
    ASSERT_TRUE(survey.SaveToSurveyFile());
    TSurveyData rig{settings, tool.Calibration(), software.Log()};
    ASSERT_TRUE(rig.AddTimeDepthEntry(1700000180, 30, 300.0));
    const std::string copy = (folder.Path() / "North Pad 7 from the rig.qvd").string();
    ASSERT_TRUE(rig.SaveToFile(copy));
    ASSERT_TRUE(survey.LoadFromFile(copy));
    auto form = Form();
    QString reason;
    QRect row;
    int listWidth = 0;
    QFontMetrics metrics{QFont()};
    When(
        qApp,
        [] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        auto* list = dialog ? dialog->findChild<QListWidget*>("ProgressListBox") : nullptr;
        return list && list->count() > 0 && list->item(list->count() - 1)->text() == "FFinished.";
        },
        [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        auto* list = dialog->findChild<QListWidget*>("ProgressListBox");
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text().startsWith("FSurvey data not saved: ")) {
                reason = list->item(i)->text().mid(1);
                row = list->visualItemRect(list->item(i));
            }
        listWidth = list->viewport()->width();
        metrics = list->fontMetrics();
        dialog->grab().toImage().save(QString::fromStdString((ArtefactDir() / "DownloadData-NotSaved.png").string()));
        dialog->findChild<QPushButton*>("DoneBtn")->click();
    });
    (void)ILongProgressHost::Show(*form);
    ASSERT_FALSE(reason.isEmpty()) << "the refused save is said";
    // The row is wrapped at blanks, the path's own among them.
    ASSERT_TRUE(QString(reason).replace('\n', ' ').contains(QString::fromStdString(copy))) << reason.toStdString();
    const QStringList lines = reason.split('\n');
    // Each line from the text's start in the row (past the kind block) to the list's right edge.
    for (const QString& line : lines) EXPECT_LE(metrics.horizontalAdvance(line), listWidth - 20) << line.toStdString();
    EXPECT_GE(row.height(), static_cast<int>(lines.size()) * metrics.lineSpacing()) << reason.toStdString();
}
