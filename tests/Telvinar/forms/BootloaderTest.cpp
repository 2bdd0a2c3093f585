// The firmware window offscreen, opened by the show-bootloader command from
// the modem thread against the simulated modems on the fake USB device: the
// readiness verdicts with their colours, a full update ending on the result
// page, and a failed one on the progress page.
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "Telvinar/Connection/UtilityDialogs.h"
#include "Telvinar/forms/Bootloader.h"
#include "gui/QtPlatform/MarqueeBar.h"
#include "gui/QtPlatform/QtUiDispatcher.h"
#include "platform/MessageBoxCodes.h"
#include "tests/Telvinar/FirmwareImages.h"
#include "tests/Telvinar/ModemThreadFixture.h"
#include "tests/Telvinar/forms/FormsTestLoop.h"
#include "tests/sim/lib/SimCrc.h"
#include "tests/support/FakeD2XXDriver.h"
#include "tests/support/SimModemsOverUsb.h"
#include "tests/support/WaitUntil.h"

using Telvinar::TBootloader;

namespace {

// The colour at a point of the window as drawn.
QColor Probe(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

// The whole QColor is compared, so a pixel that is not fully opaque fails too, although the
// message prints just red, green and blue. The check is non-fatal: the caller goes on to its other
// probes, and `what` tells them apart.
void ExpectColour(const QColor& got, int r, int g, int b, const char* what)
{
    EXPECT_EQ(got, QColor(r, g, b)) << what << ": " << got.red() << "," << got.green() << "," << got.blue();
}

// The designed layout: file input 33 high on top, buttons 42 at the bottom,
// the pages between; on the setup page an information grid 65 high, then
// the message label.
constexpr int PageTop = 33;
// 213 - 33 - 42 = 138, so the pages cover the rows from 33 to 170 of the window.
constexpr int PageHeight = 213 - 33 - 42;
// At y = 33 + 65 + 3 = 101, just inside the label's top left corner, so that the probe meets the
// label's fill and not a letter.
const QPoint MessageCorner{4, PageTop + 65 + 3};

// The members and bases outlive the destructor's body, so the modem thread, started at the end of
// the constructor, finds everything it uses for as long as it runs.
class BootloaderWindow : public ModemThreadWith<qvp::TQtUiDispatcher>,
                         public TSimModemDoubles,
                         public ::testing::Test {
protected:
    TTempDir images;

    // The modem thread starts last, when the device is plugged in and the window can be opened,
    // because it connects by itself on starting. The wait leaves every test with a live link.
    // EXPECT is used since a fatal assertion cannot return from a constructor.
    BootloaderWindow()
    {
        PlugUsb();
        TBootloader::Install();
        StartModemThread("");
        EXPECT_TRUE(RunUntil([&] { return lines->Has("F Connected to modem."); }));
    }
    ~BootloaderWindow() override
    {
        // lintrel takes the show-bootloader commands, so it goes before the hook they open the
        // window through is cleared.
        lintrel.reset();
        Telvinar::TUtilityDialogs::InstallBootloader(nullptr);
    }

    void ReadStatus()
    {
        // The lines are counted, not just looked for, because a test may read the status more than
        // once: on a second call the log already holds one such line, and the wait must see two.
        // The queue must be empty as well, so the next command does not start behind unfinished
        // work.
        const std::size_t before = lines->Count("F DH status processed.");
        lintrel->QueueModemStatus();
        ASSERT_TRUE(RunUntil([&] { return lines->Count("F DH status processed.") > before && !lintrel->HasItems(); }));
    }

    // Opens the window through the modem thread and runs `script` on it;
    // the script must close it.
    void WithWindow(const std::function<void(TBootloader&)>& script)
    {
        // The window is modal and runs a loop inside the command, so the script cannot simply
        // follow QueueShowBootloader. The timer is served by whichever loop is running, finds the
        // window as the active modal widget and runs the script from within the window's own loop.
        bool ran = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* window = dynamic_cast<TBootloader*>(QApplication::activeModalWidget());
            if (!window || ran) return;
            // Set before the script runs, so no later tick can start it a second time, and so the
            // wait below knows that the window was seen.
            ran = true;
            script(*window);
            // A script that leaves the window open has it closed here by its own button. Otherwise
            // the command would never return and the wait below would run to its limit.
            if (window->isVisible()) QTest::mouseClick(window->CancelCloseButton, Qt::LeftButton);
        });
        poll.start(5);
        lintrel->QueueShowBootloader();
        // Waiting for the empty queue as well as for `ran` means that the window's command has
        // ended before the timer and the locals it refers to go out of scope.
        ASSERT_TRUE(RunUntil([&] { return ran && !lintrel->HasItems(); }, 60000));
    }

    // `mod` decides the type the window compares with the modems' type and shows in the file name:
    // "FSK" appears in the window as MODFSK.gbl. The file lies in the fixture's temporary folder.
    std::string WriteImage(const std::string& mod) { return TTestImage(9, 0x2000).Write(images, mod); }

    void Browse(TBootloader& w, const std::string& path)
    {
        // The answer is laid down before the click, because the file dialog is asked for while the
        // click is being handled.
        dialogs.Choose(path);
        QTest::mouseClick(w.FileBrowseBtn, Qt::LeftButton);
    }

    static QImage Shot(TBootloader& w, const char* name)
    {
        // The picture is taken once, so the saved file shows exactly the pixels that the caller
        // then probes.
        QImage image = w.grab().toImage();
        image.save(QString::fromStdString((ArtefactDir() / name).string()));
        return image;
    }
};

}  // namespace

TEST_F(BootloaderWindow, ReadyPairAsksForAnImageInGreenThenAcceptsOne)
{
    // The simulator is set up before the status is read, since the window judges the modems by the
    // last status and not by asking them again.
    modems.SetReadyPair("FSK");
    ReadStatus();
    const std::string image = WriteImage("FSK");
    WithWindow([&](TBootloader& w) {
        EXPECT_EQ(w.windowTitle(), "Bootloader");
        EXPECT_EQ(w.size(), QSize(486, 213));
        EXPECT_EQ(w.MainPageControl->currentWidget(), w.SetupTab);
        EXPECT_EQ(w.UHFirmwarePanel->text(), "2.000");
        EXPECT_EQ(w.UHSerialNumberPanel->text(), "WUH-2468");
        EXPECT_EQ(w.DHSerialNumberPanel->text(), "WDH-2468");
        EXPECT_EQ(w.ErrorLabel->text(), "Modems ready to bootload.\r\nSelect a .gbl file to continue.");
        // Green already, with no image chosen: the colour tells of the modems' readiness, while
        // the Send button tells whether an update can start.
        ExpectColour(Probe(w.grab().toImage(), MessageCorner.x(), MessageCorner.y()), 96, 255, 72, "no image");
        EXPECT_FALSE(w.SendButton->isEnabled());
        EXPECT_EQ(w.CancelCloseButton->text(), "Close");

        Browse(w, image);
        EXPECT_EQ(w.FirmwareFileEdit->text().toStdString(), image);
        EXPECT_EQ(w.ErrorLabel->text(), "Ready to bootload modems.");
        const QImage shot = Shot(w, "BootloaderSetup.png");
        ExpectColour(Probe(shot, MessageCorner.x(), MessageCorner.y()), 96, 255, 72, "accepted image");
        EXPECT_TRUE(w.SendButton->isEnabled());
        EXPECT_FALSE(w.ConfirmContinueCheckBox->isVisible());
    });
    // The window has closed by now, so this counts every dialog of the test: choosing a good image
    // raised no message besides the file dialog. The fatal check also protects the indexing below.
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(dialogs.Asked()[0].File.Filter, "Firmware (*.gbl)|*.gbl|All Files (*)|*");
    EXPECT_EQ(dialogs.Asked()[0].File.DefaultExtension, "gbl");
}

// The chosen image is read on a thread of its own: meanwhile the window is
// served (it repaints, and would not freeze on an image on a slow disk) and
// nothing can start another check, the update or the closing.
TEST_F(BootloaderWindow, TheImageIsReadOffTheWindowsThreadWhileTheWindowIsServed)
{
    modems.SetReadyPair("FSK");
    ReadStatus();
    const std::string image = WriteImage("FSK");
    WithWindow([&](TBootloader& w) {
        const std::thread::id windowThread = std::this_thread::get_id();
        std::thread::id readerThread;
        // Atomic because the window's thread sets it while the reading thread polls it.
        // readerThread can be a plain variable, as it is compared only after Browse has returned.
        std::atomic<bool> released{false};
        // Runs on the reading thread and holds the read open until the window has been looked at,
        // so the state in between does not depend on how fast the disk is.
        w.BeforeImageRead = [&] {
            readerThread = std::this_thread::get_id();
            WaitUntil([&] { return released.load(); });
        };
        bool served = false;
        // Posted before the click, it can run only if events are served while Browse is still
        // busy. A window that blocked during the read would leave `served` false.
        QTimer::singleShot(0, &w, [&] {
            served = true;
            EXPECT_EQ(w.ErrorLabel->text(), "Checking Firmware MODFSK.gbl...");
            EXPECT_FALSE(w.FileBrowseBtn->isEnabled());
            EXPECT_FALSE(w.SendButton->isEnabled());
            EXPECT_FALSE(w.CancelCloseButton->isEnabled());
            // No verdict yet: neither green nor red.
            ExpectColour(Probe(Shot(w, "BootloaderChecking.png"), MessageCorner.x(), MessageCorner.y()), 255, 255, 255,
                         "checking");
            // Comes last, after the probe: once the read may go on, the verdict can replace the
            // text and colour checked above.
            released = true;
        });
        Browse(w, image);
        EXPECT_TRUE(served);
        EXPECT_NE(readerThread, windowThread);
        // No wait is needed before this: the click returns when the check is over and the verdict
        // is shown.
        EXPECT_EQ(w.ErrorLabel->text(), "Ready to bootload modems.");
        EXPECT_TRUE(w.SendButton->isEnabled());
        EXPECT_TRUE(w.FileBrowseBtn->isEnabled());
        EXPECT_TRUE(w.CancelCloseButton->isEnabled());
    });
}

TEST_F(BootloaderWindow, NotAPairIsAmberAndTheTickedBoxStillNeedsAnImageOfTheModemsType)
{
    // Equal firmware on both modems leaves the serial numbers as the one reason for the amber
    // verdict.
    modems.SetFirmware(2.0, 2.0);  // serials differ in the simulator's default listings
    ReadStatus();
    const std::string image = WriteImage("PSK");
    const std::string amber = "Bootloading not recommended.\r\nSerial Numbers are not equal. Modems are not a pair.";
    WithWindow([&](TBootloader& w) {
        EXPECT_EQ(w.ErrorLabel->text().toStdString(), amber);
        ExpectColour(Probe(w.grab().toImage(), MessageCorner.x(), MessageCorner.y()), 255, 212, 87, "not a pair");
        EXPECT_TRUE(w.ConfirmContinueCheckBox->isVisible());
        Browse(w, image);
        // Choosing the image does not change the message yet. Its mismatch with the modems' type
        // comes to light when the box is ticked, and then outranks the amber warning.
        EXPECT_EQ(w.ErrorLabel->text().toStdString(), amber);
        EXPECT_FALSE(w.ConfirmContinueCheckBox->isChecked());
        QTest::mouseClick(w.ConfirmContinueCheckBox, Qt::LeftButton);
        EXPECT_EQ(w.ErrorLabel->text().toStdString(),
                  "Unable To Bootload Gbl File: Firmware MODPSK.gbl\r\nGbl Mod Type does not match modem Mod Type.");
        ExpectColour(Probe(w.grab().toImage(), MessageCorner.x(), MessageCorner.y()), 255, 88, 75, "other type");
        EXPECT_FALSE(w.SendButton->isEnabled());
    });

    // The same image is now of the right type. The status is read again and a new window opened,
    // so the box starts unticked and must be ticked once more.
    modems.SetModType("PSK");
    ReadStatus();
    WithWindow([&](TBootloader& w) {
        Browse(w, image);
        QTest::mouseClick(w.ConfirmContinueCheckBox, Qt::LeftButton);
        EXPECT_EQ(w.ErrorLabel->text().toStdString(), amber);
        EXPECT_TRUE(w.SendButton->isEnabled());
    });
}

TEST_F(BootloaderWindow, FullUpdateEndsOnTheResultPageWithBothModemsGreen)
{
    modems.SetReadyPair("FSK");
    // First the versions the modems report after the update, uphole then downhole, then their
    // result codes, which the page shows as "Success 0".
    modems.SetUpdateOutcome(2.105, 2.105, 0, 0);
    ReadStatus();
    const std::string image = WriteImage("FSK");
    WithWindow([&](TBootloader& w) {
        Browse(w, image);
        ASSERT_TRUE(w.SendButton->isEnabled());
        // The click returns when the whole update has ended, so the result page can be checked
        // straight away.
        QTest::mouseClick(w.SendButton, Qt::LeftButton);
        EXPECT_EQ(w.MainPageControl->currentWidget(), w.ResultTab);
        EXPECT_EQ(w.OldUHLabel->text(), "2.000");
        EXPECT_EQ(w.OldDHLabel->text(), "2.000");
        EXPECT_EQ(w.NewUHLabel->text(), "2.105");
        EXPECT_EQ(w.NewDHLabel->text(), "2.105");
        EXPECT_EQ(w.StatusUHLabel->text(), "Success 0");
        EXPECT_EQ(w.StatusDHLabel->text(), "Success 0");
        EXPECT_EQ(w.CancelCloseButton->text(), "Done");
        EXPECT_FALSE(w.SendButton->isEnabled());
        const QImage shot = Shot(w, "BootloaderResult.png");
        // Status column: the last of four equal columns; rows 2 and 3 of four equal rows.
        const int x = 486 * 3 / 4 + 3;
        // x = 364 + 3 = 367 lies just inside the last column. The rows begin at 33 + 69 = 102 and
        // 33 + 103 = 136, so the probes are at y = 105 and y = 139, near the cells' corners and
        // away from their text.
        ExpectColour(Probe(shot, x, PageTop + PageHeight * 2 / 4 + 3), 96, 255, 72, "uphole status");
        ExpectColour(Probe(shot, x, PageTop + PageHeight * 3 / 4 + 3), 96, 255, 72, "downhole status");
    });
    // The simulator's own account, so that a result page alone does not pass for a transferred
    // image.
    EXPECT_TRUE(modems.Programmed());
    EXPECT_TRUE(modems.CrcMatched());
    EXPECT_EQ(dialogs.Asked().size(), 1u);  // the file dialog only: no version warning
}

TEST_F(BootloaderWindow, BothSucceededWithUnequalFirmwareWarns)
{
    modems.SetReadyPair("FSK");
    // Both codes report success and only the versions differ, 2.105 against 2.104, which is what
    // the warning is about.
    modems.SetUpdateOutcome(2.105, 2.104, 0, 0);
    ReadStatus();
    const std::string image = WriteImage("FSK");
    WithWindow([&](TBootloader& w) {
        Browse(w, image);
        // Queued before the click, because the warning comes up while the update is still running
        // inside it.
        dialogs.Press(qvp::mb::Ok);
        QTest::mouseClick(w.SendButton, Qt::LeftButton);
        EXPECT_EQ(w.MainPageControl->currentWidget(), w.ResultTab);
    });
    ASSERT_EQ(dialogs.Asked().size(), 2u);
    EXPECT_EQ(dialogs.Asked()[1].Text,
              "Bootloading reported successful, but new firmware versions are not equal.\r\nPlease check firmware "
              "versions.");
}

// Failures of each step as the progress page shows them: error text, then detail.
struct TFailureCase {
    // Becomes part of the test's name and of the screenshot's file name, so it must be unique and
    // made of letters and digits.
    const char* name;
    std::function<void(qvsim::TSimModems&)> script;
    std::string label;
    // A case that leaves this at -1 skips the count of lines.
    int linesReceived = -1;  // image lines the uphole modem took, when it matters
};

class BootloaderFailure : public BootloaderWindow, public ::testing::WithParamInterface<TFailureCase> {};

TEST_P(BootloaderFailure, ShowsTheStepsTextsOnTheProgressPage)
{
    modems.SetReadyPair("FSK");
    // Applied after the ready pair, so that the case changes one thing on modems that would
    // otherwise update.
    GetParam().script(modems);
    ReadStatus();
    const std::string image = WriteImage("FSK");
    WithWindow([&](TBootloader& w) {
        Browse(w, image);
        QTest::mouseClick(w.SendButton, Qt::LeftButton);
        EXPECT_EQ(w.MainPageControl->currentWidget(), w.ProgressTab);
        EXPECT_EQ(w.ProgressTitleLabel->text(), "Failed To Load Firmware");
        EXPECT_EQ(w.BootloadProgressLabel->text().toStdString(), GetParam().label);
        EXPECT_EQ(w.CancelCloseButton->text(), "Done");
        EXPECT_FALSE(w.SendButton->isEnabled());
        const QImage shot = Shot(w, (std::string("BootloaderFailure") + GetParam().name + ".png").c_str());
        // The bar sits in the middle of the second row (25 % to 60 % of the page), full and red.
        const int y = PageTop + (PageHeight * 25 / 100 + PageHeight * 60 / 100) / 2;
        // With whole-number division the bar's row runs from 34 to 82 in the page, so y = 33 + (34
        // + 82) / 2 = 91, at the window's middle column.
        ExpectColour(Probe(shot, 486 / 2, y), 255, 0, 0, "error bar");
    });
    if (GetParam().linesReceived >= 0) {
        EXPECT_EQ(modems.ReceivedLines(), GetParam().linesReceived);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, BootloaderFailure,
    ::testing::Values(
        TFailureCase{"RefusedLine", [](qvsim::TSimModems& m) { m.SetLineReply(5, "*64*"); },
                     "Failure In Gbl File On Line 5.\r\nGbl File Corrupted. Error Code: 64", 5},
        TFailureCase{"SilentLineConfirmation", [](qvsim::TSimModems& m) { m.SetLineReply(3, ""); },
                     "Failed to send firmware to modem.\r\nBootloader Response not received: Line confirmation", 3},
        TFailureCase{"OtherCrcConstants",
                     [](qvsim::TSimModems& m) {
                         // The simulated modem computes its checksum with another polynomial, so
                         // an undamaged image no longer matches on its side.
                         qvsim::TSimCrc32Model other;
                         other.polynomial = 0x1EDC6F41;
                         m.SetCrcModel(other);
                     },
                     "Error With Gbl File: Firmware MODFSK.gbl.\r\nFile transfer to UH failed."},
        TFailureCase{"NoMatch",
                     [](qvsim::TSimModems& m) {
                         // The transfer is reported complete before the last reply denies the
                         // match, so the failure falls in the downhole step and not in the uphole
                         // one.
                         m.SetAfterCrcReplies({"*Bootloader: File received*", "{OK}", "*File transfer complete*",
                                               "*No Match*"});
                     },
                     "Tracking .gbl transfer to DH failed.\r\nFile transfer to DH Failed."},
        TFailureCase{"UpholeNeverWakes",
                     [](qvsim::TSimModems& m) { m.SetRestartMs(qvsim::TSimModems::NeverMs, 0); },
                     "UH reset couldn't be verified.\r\nTimed out waiting for modem to restart.\r\nCheck "
                     "communication"},
        TFailureCase{"StatusNotReadAfterProgramming",
                     [](qvsim::TSimModems& m) { m.SetUpdateOutcome(2.105, 2.105, 0, 0, false); },
                     "Bootload confirmation failed.\r\nModem State Not Received"}),
    [](const ::testing::TestParamInfo<TFailureCase>& info) { return std::string(info.param.name); });

// A step that fails while the bar is busy still leaves the full red bar, not a moving block.
TEST_F(BootloaderWindow, AFailureWhileTheBarIsBusyShowsTheFullRedBar)
{
    modems.SetReadyPair("FSK");
    ReadStatus();
    WithWindow([&](TBootloader& w) {
        w.MainPageControl->setCurrentWidget(w.ProgressTab);
        // A range of 0 to 0 is Qt's busy state, in which the bar has no value to fill up to.
        // ShowFailure has to give it a real range again before it can stand full.
        w.BootloadProgressBar->setRange(0, 0);
        w.ShowFailure("Failed to send firmware to modem.");
        const QImage shot = Shot(w, "BootloaderFailureWhileBusy.png");
        const int y = PageTop + (PageHeight * 25 / 100 + PageHeight * 60 / 100) / 2;
        // Probed at x = 60, 243 and 425: a moving block could cover one of these points by chance,
        // but not the whole width.
        for (int x : {486 / 8, 486 / 2, 486 * 7 / 8}) ExpectColour(Probe(shot, x, y), 255, 0, 0, "error bar");
    });
}
