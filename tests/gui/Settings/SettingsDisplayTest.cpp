// The display settings dialog offscreen, driven through its controls, and a
// screenshot of both pages for a person to look at.
#include <filesystem>
#include <functional>
#include <thread>

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "core/Settings/DisplaySettingsEx.h"
#include "core/common/IniFile.h"
#include "gui/QtPlatform/QtUiDispatcher.h"
#include "gui/Settings/DisplayPages.h"
#include "gui/Settings/QtDisplaySettingsDialog.h"
#include "gui/Settings/SettingsDisplay.h"
#include "platform/UiServices.h"
#include "tests/gui/Forms/WindowChecks.h"
#include "tests/support/TempDir.h"

namespace {

// Every value the dialog may touch, as the settings file would hold it.
std::string Snapshot(TDisplaySettingsEx& settings)
{
    // The settings go through a real file in a fresh folder, so two snapshots can be compared byte
    // for byte and a change in one written value makes the strings differ.
    TTempDir dir;
    TIniFile ini(dir / "s.ini");
    settings.WriteIni(ini);
    return ReadFileBytes(dir / "s.ini");
}

// Plays the user on the display dialog once it is open and modal.
class TUser {
public:
    // ShowDialog does not return until the dialog closes, so the script has to run from the event
    // loop. Construct the user before the call and on the thread that shows the dialog, since a
    // timer fires only in its own thread's loop.
    explicit TUser(std::function<void(TSettingsDisplay&)> act) : act_(std::move(act))
    {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            auto* dialog = dynamic_cast<TSettingsDisplay*>(QApplication::activeModalWidget());
            // Ticks that come before the dialog opens find no TSettingsDisplay and wait for the
            // next one, 5 ms later. The flag is set before act_ runs, because clicks in the script
            // may process events and let another tick in, which would play the script twice.
            if (!dialog || done_) return;
            done_ = true;
            act_(*dialog);
        });
        poll_.start(5);
    }
    // Tells a result the script brought about from one that ShowDialog returned without the dialog
    // having been found.
    bool Acted() const { return done_; }

private:
    std::function<void(TSettingsDisplay&)> act_;
    QTimer poll_;
    bool done_ = false;
};

// Makes the Qt dialog the one that ShowDialog opens for the length of one test. The constructor
// body runs once qtDialog exists and the destructor body runs before it is destroyed, so the
// installed pointer does not outlive its object.
class SettingsDisplay : public ::testing::Test {
protected:
    SettingsDisplay() { InstallDisplaySettingsDialog(&qtDialog); }
    ~SettingsDisplay() override { InstallDisplaySettingsDialog(nullptr); }

    // Declared before services, which is given its address: members are destroyed in reverse
    // order, so the scope ends first.
    qvp::TQtUiDispatcher dispatcher;
    qvp::TUiServicesScope services{&dispatcher, nullptr};
    TQtDisplaySettingsDialog qtDialog;
    TDisplaySettingsEx settings;
};

bool IsOurFont(const QWidget& w)
{
    // QFontInfo reports the font that was really matched, while w.font() holds only the one asked
    // for. A missing font replaced by another is therefore noticed here.
    const QString family = QFontInfo(w.font()).family();
    return family == "DejaVu Sans" || family == "Liberation Sans";
}

// Every text control on the page shows its whole text inside the dialog.
void ExpectReadable(const TSettingsDisplay& dialog, QWidget* page)
{
    const QRect client = dialog.rect();
    for (QWidget* w : page->findChildren<QWidget*>()) {
        // Controls of a page that is not in front are not visible either. The caller has to show
        // the dialog and select the page first, or the loop passes without checking anything.
        if (!w->isVisible()) continue;
        const QString name = w->objectName();
        // A control's own position counts from its parent panel, so its corner is mapped through
        // the panels to dialog coordinates before it is compared with the client area.
        const QRect inDialog(w->mapTo(&dialog, QPoint(0, 0)), w->size());
        EXPECT_TRUE(client.contains(inDialog)) << name.toStdString() << " lies outside the dialog";
        EXPECT_TRUE(IsOurFont(*w)) << name.toStdString() << " uses " << QFontInfo(w->font()).family().toStdString();
        if (auto* label = qobject_cast<QLabel*>(w)) {
            EXPECT_GE(label->width(), label->sizeHint().width()) << name.toStdString();
            EXPECT_GE(label->height(), label->fontMetrics().height()) << name.toStdString();
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            // This branch takes push buttons, check boxes and radio buttons alike, as they all
            // derive from QAbstractButton. The size hint includes the indicator or frame beside
            // the text.
            EXPECT_GE(button->width(), button->sizeHint().width()) << name.toStdString();
            EXPECT_GE(button->height(), button->fontMetrics().height()) << name.toStdString();
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            // The title is drawn inside the frame's top edge, so the box has to be strictly wider
            // than the text.
            EXPECT_GT(group->width(), group->fontMetrics().horizontalAdvance(group->title())) << name.toStdString();
        }
    }
}

}  // namespace

TEST_F(SettingsDisplay, HasEveryControlWithItsTextAndDefault)
{
    TSettingsDisplay dialog(nullptr, settings);
    EXPECT_EQ(dialog.objectName(), "SettingsDisplay");
    EXPECT_EQ(dialog.windowTitle(), "Display Settings");
    EXPECT_FALSE(dialog.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_GE(dialog.width(), 284);
    EXPECT_GE(dialog.height(), 330);
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()) << "a dialog border: not resizable";
    EXPECT_EQ(dialog.MainPageControl->count(), 2);
    EXPECT_EQ(dialog.MainPageControl->tabText(0), "Display");
    EXPECT_EQ(dialog.MainPageControl->tabText(1), "Planning");
    EXPECT_EQ(dialog.CurrentPage(), 0);

    EXPECT_EQ(dialog.Pages->ZeroSelectLabel->text(), "Zero Convention");
    EXPECT_EQ(dialog.Pages->ZeroConventionSelect->title(), "Zero Select");
    EXPECT_EQ(dialog.Pages->ZeroConventionSelect->Button(0)->text(), "Oil and Gas - Inclination - 0 Vertical");
    EXPECT_EQ(dialog.Pages->ZeroConventionSelect->Button(1)->text(), "Mining - Dip - 0 Horizontal");
    EXPECT_EQ(dialog.Pages->ZeroConventionSelect->ItemIndex(), 0);
    EXPECT_EQ(dialog.Pages->PositiveDownCheckBox->text(), "Positive Down?");
    // This dialog is not shown, and isVisible() would be false for every control in it. isHidden()
    // tells whether this one was hidden explicitly.
    EXPECT_TRUE(dialog.Pages->PositiveDownCheckBox->isHidden());
    EXPECT_EQ(dialog.Pages->UnitConventionLabel->text(), "Unit Convention");
    EXPECT_EQ(dialog.Pages->UnitConventionSelect->title(), "Units Select");
    EXPECT_EQ(dialog.Pages->UnitConventionSelect->Button(0)->text(), "Metric");
    EXPECT_EQ(dialog.Pages->UnitConventionSelect->Button(1)->text(), "Imperial");
    EXPECT_EQ(dialog.Pages->UnitConventionSelect->ItemIndex(), 0);
    EXPECT_EQ(dialog.Pages->DisplayedPrecisionLabel->text(), "Displayed Precision");
    EXPECT_EQ(dialog.Pages->DisplayedPrecisionUpDown->minimum(), 0);
    EXPECT_EQ(dialog.Pages->DisplayedPrecisionUpDown->maximum(), 5);
    EXPECT_EQ(dialog.Pages->DisplayedPrecisionUpDown->value(), 2);
    auto* edit = dialog.findChild<QLineEdit*>("DisplayedPrecisionEdit");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "2");
    // One character is enough for the range 0 to 5, and it keeps a second digit from being typed.
    EXPECT_EQ(edit->maxLength(), 1);
    EXPECT_EQ(dialog.Pages->PrecisionDecriptionLabel->text(), "(0 - 5 decimals)");

    EXPECT_EQ(dialog.Pages->PlanningLabel->text(), "Survey Log Planning");
    EXPECT_EQ(dialog.Pages->GridAxesLabel->text(), "Set grid equal for both axes?");
    EXPECT_EQ(dialog.Pages->EqualScaleMDLRCheckbox->text(), "Depth vs Left/Right");
    EXPECT_EQ(dialog.Pages->EqualScaleTVDVSCheckbox->text(), "TVD vs Vertical Section");
    EXPECT_EQ(dialog.Pages->EqualScaleNSEWCheckbox->text(), "North/South vs East/West");
    EXPECT_EQ(dialog.Pages->DisplayStationsLabel->text(), "Display stations?");
    EXPECT_EQ(dialog.Pages->ShowGraphStationsCheckbox->text(), "Show Stations");
    EXPECT_EQ(dialog.SaveBtn->text(), "Save Settings");
    EXPECT_EQ(dialog.CancelBtn->text(), "Cancel");
    for (const char* name : {"ZeroSelectPanel", "UnitConventionPanel", "DisplayedPrecisionPanel", "PrecisionEditPanel",
                             "PlanningPanel", "BtnsGridPanel", "DisplayTabSheet", "PlanningTabSheet"})
        EXPECT_NE(dialog.findChild<QWidget*>(name), nullptr) << name;
    EXPECT_EQ(dialog.findChild<QWidget*>("BtnsGridPanel")->height(), 41);
}

TEST_F(SettingsDisplay, ReverseConventionOpensOnMiningWithPositiveDownTicked)
{
    settings.SetDisplayOptions(3, false, true, true);
    TSettingsDisplay dialog(nullptr, settings);
    // Without show() the isVisible() checks below would fail whatever convention is set, because a
    // child is visible only when its parents are.
    dialog.show();
    EXPECT_EQ(dialog.Pages->ZeroConventionSelect->ItemIndex(), 1);
    EXPECT_TRUE(dialog.Pages->PositiveDownCheckBox->isVisible());
    EXPECT_TRUE(dialog.Pages->PositiveDownCheckBox->isChecked());

    QTest::mouseClick(dialog.Pages->ZeroConventionSelect->Button(0), Qt::LeftButton);
    EXPECT_FALSE(dialog.Pages->PositiveDownCheckBox->isVisible());
    QTest::mouseClick(dialog.SaveBtn, Qt::LeftButton);
    // The dialog was opened with show() and not exec(), so the click returns to the test and the
    // outcome is read from result().
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(settings.IsOilGasConvention()) << "the hidden tick is ignored for oil and gas";
}

TEST_F(SettingsDisplay, PrecisionFromTheFileAboveFiveShowsAndSavesFive)
{
    settings.SetPrecision(7);
    TSettingsDisplay dialog(nullptr, settings);
    dialog.show();
    // The control ranges from 0 to 5, so a stored 7 is shown as 5. Saving then writes the shown
    // value, which turns 7 into 5 although the user touched nothing.
    EXPECT_EQ(dialog.Pages->DisplayedPrecisionUpDown->value(), 5);
    EXPECT_TRUE(dialog.SaveToSettings());
    EXPECT_EQ(settings.GetPrecision(), 5);
}

TEST_F(SettingsDisplay, SaveThroughTheControlsChangesUnitsPrecisionAndGraphs)
{
    TUser user([](TSettingsDisplay& d) {
        QTest::mouseClick(d.Pages->UnitConventionSelect->Button(1), Qt::LeftButton);
        // Mining has to be chosen before the next click, because Positive Down is hidden under oil
        // and gas.
        QTest::mouseClick(d.Pages->ZeroConventionSelect->Button(1), Qt::LeftButton);
        QTest::mouseClick(d.Pages->PositiveDownCheckBox, Qt::LeftButton);
        auto* edit = d.findChild<QLineEdit*>("DisplayedPrecisionEdit");
        // The edit holds one character at most. With the old "2" selected the 4 replaces it;
        // without the selection there would be no room for the 4.
        edit->selectAll();
        QTest::keyClicks(edit, "x4");  // the letter is refused
        // The remaining check boxes lie on the Planning page, so its tab is clicked first. This
        // also makes 1 the page that GetDialogPage reports after saving.
        QTest::mouseClick(d.MainPageControl->tabBar(), Qt::LeftButton, {},
                          d.MainPageControl->tabBar()->tabRect(1).center());
        QTest::mouseClick(d.Pages->EqualScaleNSEWCheckbox, Qt::LeftButton);
        QTest::mouseClick(d.Pages->ShowGraphStationsCheckbox, Qt::LeftButton);
        QTest::mouseClick(d.SaveBtn, Qt::LeftButton);
    });
    EXPECT_TRUE(settings.ShowDialog());
    EXPECT_TRUE(user.Acted());
    EXPECT_FALSE(settings.IsMetric());
    EXPECT_EQ(settings.GetPrecision(), 4);
    EXPECT_TRUE(settings.IsPositiveDown());
    // One click each turned this option and the station display off, so both start ticked. The two
    // scales that were not clicked keep their ticks.
    EXPECT_FALSE(settings.GetEqualScaleNSEW());
    EXPECT_TRUE(settings.GetEqualScaleTVDVS());
    EXPECT_TRUE(settings.GetEqualScaleMDLR());
    EXPECT_FALSE(settings.GetDisplayGraphStations());
    // The result is 1 after Save and 2 after Cancel, as the cancel test shows.
    EXPECT_EQ(settings.GetDialogResult(), 1);
    EXPECT_EQ(settings.GetDialogPage(), 1);
}

TEST_F(SettingsDisplay, CancelChangesNothingAndTheNextOpeningShowsTheLastPage)
{
    const std::string before = Snapshot(settings);
    TUser first([](TSettingsDisplay& d) {
        EXPECT_EQ(d.CurrentPage(), 0);
        QTest::mouseClick(d.Pages->UnitConventionSelect->Button(1), Qt::LeftButton);
        d.Pages->DisplayedPrecisionUpDown->setValue(0);
        d.MainPageControl->setCurrentIndex(1);
        QTest::mouseClick(d.Pages->EqualScaleMDLRCheckbox, Qt::LeftButton);
        QTest::mouseClick(d.CancelBtn, Qt::LeftButton);
    });
    EXPECT_FALSE(settings.ShowDialog());
    EXPECT_TRUE(first.Acted());
    // The page went from 0 to 1 before the cancel, yet the snapshots are equal: the remembered
    // page is not among the values WriteIni writes.
    EXPECT_EQ(Snapshot(settings), before);
    EXPECT_EQ(settings.GetDialogResult(), 2);

    // Reopened on Planning; closing the window is a cancel too.
    TUser second([](TSettingsDisplay& d) {
        // The first user's timer is still polling as well, but its done_ is set, so only the
        // second script acts on this dialog.
        EXPECT_EQ(d.CurrentPage(), 1);
        QTest::mouseClick(d.Pages->ShowGraphStationsCheckbox, Qt::LeftButton);
        d.close();
    });
    EXPECT_FALSE(settings.ShowDialog());
    EXPECT_TRUE(second.Acted());
    EXPECT_EQ(Snapshot(settings), before);
}

TEST_F(SettingsDisplay, ShowDialogFromAWorkerRunsOnTheUserInterfaceThread)
{
    const auto uiThread = std::this_thread::get_id();
    std::thread::id shownOn;
    TUser user([&](TSettingsDisplay& d) {
        shownOn = std::this_thread::get_id();
        d.Pages->DisplayedPrecisionUpDown->setValue(3);
        QTest::mouseClick(d.SaveBtn, Qt::LeftButton);
    });
    // The worker's ShowDialog needs this thread to handle events. A plain join() here would leave
    // both threads waiting for each other.
    QEventLoop loop;
    bool saved = false;
    std::thread worker([&] {
        saved = settings.ShowDialog();
        // The loop belongs to the other thread, so quit is queued to it. A queued call also waits
        // if the worker finishes before exec() starts, where a direct quit() would be lost.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    // After join() the worker's write to saved is complete, and the test may read it.
    worker.join();
    EXPECT_TRUE(saved);
    EXPECT_EQ(shownOn, uiThread);
    EXPECT_EQ(settings.GetPrecision(), 3);
}

TEST_F(SettingsDisplay, ScreenshotShowsEveryControlReadable)
{
    settings.SetDisplayOptions(2, false, true, false);  // Mining: every control of the page shows
    TSettingsDisplay dialog(nullptr, settings);
    dialog.show();
    // Lets pending layout and paint events run, so that the sizes measured and the picture grabbed
    // are the final ones.
    QApplication::processEvents();
    const auto dir = ArtefactDir();

    ExpectReadable(dialog, dialog.Pages->DisplayTabSheet);
    EXPECT_TRUE(dialog.grab().save(QString::fromStdString((dir / "DisplaySettings-Display.png").string())));

    dialog.SelectPage(1);
    QApplication::processEvents();
    ExpectReadable(dialog, dialog.Pages->PlanningTabSheet);
    EXPECT_TRUE(dialog.grab().save(QString::fromStdString((dir / "DisplaySettings-Planning.png").string())));

    // ExpectReadable looks only below the page it is given. These buttons and the tab bar are
    // members of the dialog itself and have checks of their own.
    for (QPushButton* b : {dialog.SaveBtn, dialog.CancelBtn}) EXPECT_GE(b->width(), b->sizeHint().width());
    const QTabBar* tabs = dialog.MainPageControl->tabBar();
    for (int i = 0; i < tabs->count(); ++i)
        EXPECT_GE(tabs->tabRect(i).width(), tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)));
}

TEST_F(SettingsDisplay, SelectPageIgnoresPagesThatDoNotExist)
{
    TSettingsDisplay dialog(nullptr, settings);
    // Page 1 is chosen first because a dialog falling back to its starting page 0 on a bad index
    // would otherwise go unnoticed. With two pages, 2 is one past the end and -1 is below the
    // start.
    dialog.SelectPage(1);
    dialog.SelectPage(2);
    dialog.SelectPage(-1);
    EXPECT_EQ(dialog.CurrentPage(), 1);
}
