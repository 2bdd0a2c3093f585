// Loading a survey file in the long-operation window, offscreen, shown
// through the window host as the main presenter opens it: the window shows
// the load's steps while it runs, closes by itself when the load ends, and
// its Stop gives up the load with nothing taken. The window's state is
// looked at from inside the worker's call that showed a line, while the
// worker waits for it.
#include <functional>
#include <memory>
#include <string>

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include "core/DataModels/RawStations.h"
#include "core/DataModels/SurveyData.h"
#include "core/DataModels/SurveyFileReader.h"
#include "core/LongProgress/LoadSurveyFile/LoadSurveyFileForm.h"
#include "core/LongProgress/LongProgressHost.h"
#include "core/PacketModels/GyroDataModel.h"
#include "core/Settings/OptionSettings.h"
#include "core/Settings/SettingsManager.h"
#include "core/SurveyLogs/SurveyLogs.h"
#include "core/Tool/QVTool.h"
#include "gui/Forms/LongProgressForm.h"
#include "gui/QtPlatform/QtUiDispatcher.h"
#include "platform/UiServices.h"
#include "tests/gui/Forms/FormTestTools.h"
#include "tests/sim/lib/SimPackets.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"

namespace {

// Saves a survey of 600 stations with one set of objects, then loads the file into another set
// through a real window, once to the end and once stopped while reading. The fixture installs a
// host; for each operation it builds the window, puts a forwarding sink between the operation and
// that window, and runs the window modally. A test has to set the host's Watch before it calls
// Show, because Show comes back only after the window has closed. What Watch captured and what the
// operation and the survey then hold are checked afterwards.
constexpr int LoadWidth = 454;
constexpr int LoadHeight = 408;
// Running, from the bottom up: Stop 40, the bar 40, the number panel 41.
const QRect LoadRunningStop(0, LoadHeight - 40, LoadWidth, 40);
// With a height of 408 the bar spans rows 328 to 367 and Stop starts at 368, so the two touch
// without overlapping.
const QRect LoadRunningBar(0, LoadHeight - 80, LoadWidth, 40);

// The window's own sink, with a look at the window each time the load shows
// a new current line (the worker waits meanwhile).
class TWatchedSink : public ILongProgressSink {
public:
    TWatchedSink(TLongProgressForm& form, std::function<void(TLongProgressForm&, const std::string&)> watch)
        : form_(form), watch_(std::move(watch))
    {
    }
    void AppendEntry(const std::string& entry) override { form_.AppendEntry(entry); }
    void RemoveFirstEntry() override { form_.RemoveFirstEntry(); }
    void ClearEntries() override { form_.ClearEntries(); }
    void ScrollToEnd() override { form_.ScrollToEnd(); }
    void ShowCurrentLine(const std::string& text, std::uint16_t kind) override
    {
        // The form shows the line before the watch runs, so a picture grabbed in the watch already
        // has the new line in it.
        form_.ShowCurrentLine(text, kind);
        watch_(form_, text);
    }
    void ShowNumber(const std::string& text) override { form_.ShowNumber(text); }
    void ShowFinishedLook(bool finished) override { form_.ShowFinishedLook(finished); }
    void ShowErrorBar() override { form_.ShowErrorBar(); }
    void PostClose() override { form_.PostClose(); }
    void ShowMessage(const std::string& text) override { form_.ShowMessage(text); }
    void CopyToClipboard(const std::string& text) override { form_.CopyToClipboard(text); }
    void ProcessMessages() override { form_.ProcessMessages(); }
    void ProcessUntil(const std::function<bool()>& done) override { form_.ProcessUntil(done); }

private:
    // Held by reference, so the sink must not outlive the form it forwards to.
    TLongProgressForm& form_;
    std::function<void(TLongProgressForm&, const std::string&)> watch_;
};

// Shows each operation in the program's window, watched.
class TWatchedHost : public ILongProgressHost {
public:
    // Copied into the sink when an operation is shown, so a later change does not reach a window
    // already open. It must not be empty, since calling an empty std::function throws.
    std::function<void(TLongProgressForm&, const std::string&)> Watch;
    // Starts at -1, which is neither QDialog::Accepted nor QDialog::Rejected, so a window that
    // never ran cannot pass for one that closed normally.
    int Result = -1;

    void ShowModal(TLongProgress& operation) override
    {
        TLongProgressForm form(operation);
        TWatchedSink sink(form, Watch);
        operation.SetSink(&sink);
        Result = form.exec();
        // The operation outlives this call and the tests still query it, while the sink and the
        // form are locals, so the pointer is cleared before they go.
        operation.SetSink(nullptr);
    }
};

// Copies the texts of the window's list from top to bottom. The list is found by its object name,
// which has to stay the same as the one the form gives it.
QStringList Entries(TLongProgressForm& form)
{
    auto* list = form.findChild<QListWidget*>("ProgressListBox");
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    return texts;
}

class LoadSurveyFileWindow : public ::testing::Test {
protected:
    // A survey of more stations than one run of the reading, each also in the survey's log.
    static constexpr int Stations = 600;

    void SetUp() override
    {
        // Installed by pointer to a fixture member, so TearDown has to take it out before the
        // fixture is destroyed.
        ILongProgressHost::Install(&host);
        TTempDir sourceFolder;
        TSettingsManager sourceSettings{sourceFolder.Path().string()};
        // Only the source's own settings get this name. The settings the tests load into are
        // separate, so finding "Well 7" there later shows that the load brought it.
        sourceSettings.GetOptionSettings().SetSurveyName("Well 7");
        TQVTool sourceTool{(sourceFolder.Path() / "data").string()};
        TSurveyData source{sourceSettings, sourceTool.Calibration(), software.Log()};
        for (int n = 1; n <= Stations; ++n) {
            qvsim::TSimGyro gyro;
            gyro.station = static_cast<std::uint16_t>(n);
            const auto bytes = qvsim::GyroPacket(gyro);
            // Depths rise by 10.0 a station, from 10 for the first to 6000 for the last, so no two
            // stations share a depth.
            source.AddRawStation(TGyroDataModel(bytes.data(), bytes.size()), 60, 10.0 * n);
            ASSERT_TRUE(source.AddStationToSurveyLog(n));
        }
        // A failed save ends SetUp with a fatal failure, and the test body is then skipped instead
        // of loading a missing file.
        ASSERT_TRUE(source.SaveToFile(path));
    }
    void TearDown() override { ILongProgressHost::Install(nullptr); }

    qvp::TQtUiDispatcher dispatcher;
    TScriptedDialogs dialogs;
    // Takes the addresses of the dispatcher and the dialogs, so it is declared after them and
    // destroyed before them. In the same way, the survey below follows the settings, tool and log
    // it is built from.
    qvp::TUiServicesScope services{&dispatcher, &dialogs};
    TCapturedLog software;
    TTempDir folder;
    const std::string path = folder / "Well 7.qvd";
    TSettingsManager settings{(folder.Path() / "Settings").string()};
    TQVTool tool{(folder.Path() / "data").string()};
    TSurveyData survey{settings, tool.Calibration(), software.Log()};
    TWatchedHost host;
};

}  // namespace

TEST_F(LoadSurveyFileWindow, ALongSurveyLoadsInTheWindowWhichShowsItsStepsAndClosesWhenDone)
{
    QImage running;
    QStringList entries;
    QString title, stop;
    QRect stopRect, barRect;
    host.Watch = [&](TLongProgressForm& form, const std::string& line) {
        // Only the first showing of this line is captured; once the image is filled, later calls
        // return at once.
        if (line != TSurveyData::TakingStationsText || !running.isNull()) return;
        running = form.grab().toImage();
        running.save(QString::fromStdString((ArtefactDir() / "LoadSurveyFile-Running.png").string()));
        entries = Entries(form);
        title = form.windowTitle();
        auto* button = form.findChild<QPushButton*>("CancelBtn");
        stop = button->text();
        // A widget's own position is relative to its parent, so mapTo turns it into window
        // coordinates that can be compared with the expected rectangles.
        stopRect = QRect(button->mapTo(&form, QPoint(0, 0)), button->size());
        auto* bar = form.findChild<QWidget*>("ProgressBar");
        barRect = QRect(bar->mapTo(&form, QPoint(0, 0)), bar->size());
    };
    TLoadSurveyFileForm form(survey, path, software.Log());
    ASSERT_TRUE(ILongProgressHost::Show(form));
    EXPECT_EQ(host.Result, QDialog::Accepted) << "the window closes by itself";
    EXPECT_TRUE(form.Loaded());
    EXPECT_EQ(survey.GetRawStations()->GetCount(), Stations);
    EXPECT_EQ(survey.GetSurveyLogs()->GetActiveStationCount(), Stations);
    EXPECT_EQ(settings.GetOptionSettings().GetSurveyName(), "Well 7");

    ASSERT_FALSE(running.isNull()) << "the window showed the step of taking the raw stations";
    EXPECT_EQ(title, "Load Survey File");
    EXPECT_EQ(stop, "Stop Loading");
    EXPECT_EQ(stopRect, LoadRunningStop);
    EXPECT_EQ(barRect, LoadRunningBar);
    // The list holds the steps before the current one: the line on taking the raw stations is
    // being shown at this moment and is not yet among the entries.
    EXPECT_EQ(entries, (QStringList{QString("N") + TSurveyFileReader::ReadingText,
                                    QString::fromStdString("N" + TSurveyFileReader::StationsReadText(Stations, Stations)),
                                    QString("N") + TSurveyData::TakingLogsText}));
    // The running look: one Stop button across the whole width, where the
    // finished look has the borders of its row of three.
    const int y = LoadRunningStop.center().y() - 10;
    // The row is 377, inside the button that starts at 368. The samples fall at x = 75, 151, 302
    // and 378: the thirds, where three buttons would meet, and the middles of the outer two.
    // Widget coordinates serve as image pixels here, which holds at a device pixel ratio of 1.
    const QColor face = running.pixelColor(LoadWidth / 6, y);
    EXPECT_EQ(running.pixelColor(LoadWidth / 3, y), face);
    EXPECT_EQ(running.pixelColor(2 * LoadWidth / 3, y), face);
    EXPECT_EQ(running.pixelColor(5 * LoadWidth / 6, y), face);

    const auto& closing = form.Entries();
    // Guards the size() - 2 index below, which would wrap round to a huge unsigned value on a
    // shorter list.
    ASSERT_GE(closing.size(), 2u);
    EXPECT_EQ(closing[closing.size() - 2], std::string("S") + TLoadSurveyFileForm::LoadedText);
    EXPECT_EQ(closing.back(), "SFinished.");
}

TEST_F(LoadSurveyFileWindow, StopGivesUpTheLoadAndNothingIsTaken)
{
    // Differs from the "Well 7" stored in the file, so a load that took even the settings before
    // stopping would show.
    settings.GetOptionSettings().SetSurveyName("Untouched");
    host.Watch = [&](TLongProgressForm& form, const std::string& line) {
        // click() runs directly connected handlers before it returns, so Stop is pressed while the
        // reading line is still being shown, ahead of the steps that take logs and stations.
        if (line == TSurveyFileReader::ReadingText) form.findChild<QPushButton*>("CancelBtn")->click();
    };
    TLoadSurveyFileForm form(survey, path, software.Log());
    // Show gives true for a stopped load as well as a finished one, so only Loaded() tells the two
    // apart.
    ASSERT_TRUE(ILongProgressHost::Show(form));
    EXPECT_EQ(host.Result, QDialog::Accepted) << "a stopped load closes its window too; the reason is told after it";
    EXPECT_FALSE(form.Loaded());
    EXPECT_EQ(survey.LoadError(), TSurveyFileReader::StoppedText);
    EXPECT_FALSE(survey.HasData());
    EXPECT_EQ(settings.GetOptionSettings().GetSurveyName(), "Untouched");
    const auto& closing = form.Entries();
    ASSERT_GE(closing.size(), 2u);
    EXPECT_EQ(closing[closing.size() - 2], std::string("F") + TLoadSurveyFileForm::NotLoadedText);
}
