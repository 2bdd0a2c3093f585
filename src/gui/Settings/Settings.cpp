/*
 * Shows five settings groups on tabbed pages and writes them back when saved. FormShow takes a
 * snapshot of the groups and FillPages copies them into the controls; SaveBtnClick refuses invalid
 * input, then StoreAll writes the controls into the same group objects. Every way out through
 * reject() puts the snapshot back, so stores that stopped halfway are undone there. Reset All is
 * the exception: it writes defaults to the ini file at once and takes a new snapshot.
 */
#include "gui/Settings/Settings.h"

#include <filesystem>

#include <QGridLayout>
#include <QVBoxLayout>

#include "core/Settings/DisplaySettingsEx.h"
#include "core/Settings/OffsetSettings.h"
#include "core/Settings/OptionSettings.h"
#include "core/Settings/SettingsManager.h"
#include "core/Settings/SurveySettings.h"
#include "core/Settings/TimerSettings.h"
#include "core/ViewFramework/UserResponse.h"
#include "core/common/IniFile.h"
#include "gui/QtPlatform/Fonts.h"
#include "gui/Settings/BearingPage.h"
#include "gui/Settings/DisplayPages.h"
#include "gui/Settings/OffsetsPanel.h"
#include "gui/Settings/SettingsWidgets.h"
#include "gui/Settings/SurveyPages.h"
#include "gui/Settings/TimersPanel.h"
#include "platform/MessageBoxCodes.h"

namespace {

constexpr int CombinedGreenSpan = 65;

// Wraps content in a named page with a small margin and adds it as the last tab. The panels are
// created without a parent, and setParent hands them to the page, which then deletes them with the
// dialog.
QWidget* PageHolding(QTabWidget* pages, QWidget* content, const char* name, const QString& caption)
{
    auto* page = new QWidget(pages);
    page->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    content->setParent(page);
    layout->addWidget(content);
    pages->addTab(page, caption);
    return page;
}

}  // namespace

// The snapshot keeps pointers to the manager's five groups, so the manager must outlive the
// dialog.
TSettings::TSettings(QWidget* owner, TSettingsManager& manager)
    : TSettingsForm(owner, "Settings", QStringLiteral("Settings")),
      manager_(manager),
      snapshot_({&manager.GetDisplaySettings(), &manager.GetSurveySettings(), &manager.GetOptionSettings(),
                 &manager.GetTimerSettings(), &manager.GetOffsetSettings()})
{

    AddPageControl();

    // Tabs get their indexes in the order they are added here, and EPage numbers the pages in that
    // order. Moving one of these blocks would make the enum select the wrong page.
    Survey = std::make_unique<TSurveyPages>(MainPageControl, manager.GetSurveySettings(), manager.GetOptionSettings(),
                                            CombinedGreenSpan, QStringLiteral("Memory"));
    Display = std::make_unique<TDisplayPages>(MainPageControl, manager.GetDisplaySettings());
    Offsets = new TOffsetsPanel(nullptr, manager.GetOffsetSettings(), false);
    PageHolding(MainPageControl, Offsets, "Offsets", QStringLiteral("Offsets"));
    Timers = new TTimersPanel(nullptr, manager.GetTimerSettings());
    PageHolding(MainPageControl, Timers, "Timers", QStringLiteral("Auto Timers"));
    Bearing = new TBearingPage(nullptr);
    PageHolding(MainPageControl, Bearing, "BearingCalculator", QStringLiteral("Bearing"));

    SaveBtn = SettingsButton("SaveBtn", QStringLiteral("Save Settings"), this, [this] { SaveBtnClick(); });
    ResetAllBtn =
        SettingsButton("ResetAllBtn", QStringLiteral("Reset All To Defaults"), this, [this] { ResetAllBtnClick(); });
    CancelBtn = SettingsButton("CancelBtn", QStringLiteral("Cancel"), this, [this] { CancelBtnClick(); });
    FormLayout->addWidget(SettingsButtonRow(this, {SaveBtn, ResetAllBtn, CancelBtn}));

    // Room for the hidden controls too, so showing them never squeezes a page.
    Display->PositiveDownCheckBox->setVisible(true);
    Survey->StartingAzimuthPanel->setVisible(true);
    // Measured while both optional controls are shown, so it has to come before FillPages, which
    // lays the survey inputs out for the current orientation.
    FixSize(ClientWidth, ClientHeight);
    FillPages();
}

// Defined here because the unique_ptr members need the complete page types to delete them, and the
// header only declares those.
TSettings::~TSettings() = default;

void TSettings::LockSurveyControls()
{
    // Reset All also overwrites the survey group, so it is locked together with the survey
    // controls. Saving stays possible.
    ResetAllBtn->setEnabled(false);
    Survey->SetSurveyControlsLocked(true);
}

void TSettings::UnlockSurveyControls()
{
    ResetAllBtn->setEnabled(true);
    Survey->SetSurveyControlsLocked(false);
}

void TSettings::FormShow()
{
    // Back to Cancelled on each showing, so a Saved from an earlier one cannot be read as the new
    // result.
    resultCode_ = Cancelled;
    snapshot_.Take();
    FillPages();
}

void TSettings::FillPages()
{
    TSurveySettings& survey = manager_.GetSurveySettings();
    TOptionSettings& options = manager_.GetOptionSettings();
    TSurveyPages& s = *Survey;
    s.LatitudeEdit->setText(QString::fromStdString(survey.LatitudeText()));
    s.SurveyNameEdit->setText(QString::fromStdString(options.GetSurveyName()));
    s.ShowSurveyDirectory(options.GetSurveyDataDirectory());
    s.ShowMeasurementTime(survey.GetMeasurementType());
    s.MinRestTimeUpDown->setValue(survey.GetRestTime());
    s.MaxRestReadingsUpDown->setValue(survey.GetMaxRestReadings());

    Display->Fill();
    // Item 1 is horizontal and item 0 is not; StoreSurvey reads the index back the same way.
    s.OrientationSelect->SetItemIndex(survey.IsHorizontal() ? 1 : 0);
    s.LayoutSurveyInputs(survey.IsHorizontal());
    s.StartingAzimuthEdit->setText(QString::fromStdString(survey.StartingAzimuthText()));

    Offsets->Fill();
    Timers->Fill();
    s.FillThresholds();
    s.IgnoreMemoryStationsCheckbox->setChecked(survey.GetIgnoreTimeDepthLog());
    s.ShowSearchWindow(survey.GetSearchBack(), survey.GetSearchForward());

    s.CheckInputs();
    // Cleared after CheckInputs, so these two labels start empty whatever the check left in them.
    s.MinRestTimeErrorLabel->clear();
    s.MeasurementTimeErrorLabel->clear();
    FocusFirstError();
}

void TSettings::FocusFirstError() { Survey->FocusFirstError(); }

bool TSettings::StoreSurvey()
{
    TSurveySettings& survey = manager_.GetSurveySettings();
    TSurveyPages& s = *Survey;
    survey.SetMeasurementType(s.MeasurementTimeIndex());
    survey.SetRestTime(s.MinRestTimeUpDown->value());
    survey.SetMaxRestReadingsText(s.MaxRestReadingsEdit()->text().toStdString());
    survey.SetHorizontal(s.OrientationSelect->ItemIndex() == 1);
    survey.SetLatitudeText(s.LatitudeEdit->text().toStdString());
    survey.SetStartingAzimuthText(s.StartingAzimuthEdit->text().toStdString());
    return true;
}

void TSettings::StoreMemory()
{
    TSurveySettings& survey = manager_.GetSurveySettings();
    survey.SetIgnoreTimeDepthLog(Survey->IgnoreMemoryStationsCheckbox->isChecked());
    survey.SetSearchWindow(Survey->BackwardSeconds(), Survey->ForwardSeconds());
}

// Stops at the first failing step without undoing the earlier ones. If the thresholds fail,
// display, survey, names and timers are already stored while offsets and memory are not; a later
// Cancel restores them all from the snapshot.
bool TSettings::StoreAll()
{
    Display->Store();
    if (!StoreSurvey()) return false;
    if (!Survey->StoreNames()) return false;
    Timers->Store();
    if (!Survey->StoreThresholds()) {
        FocusFirstError();
        return false;
    }
    Offsets->Store();
    StoreMemory();
    return true;
}

void TSettings::SaveBtnClick()
{
    // A text that cannot be stored as typed would otherwise leave the old
    // value in force behind a dialog that closed as saved.
    if (Survey->RefuseInvalidInput("Settings")) return;
    // On failure the dialog stays open and the result code stays Cancelled.
    if (!StoreAll()) return;
    resultCode_ = Saved;
    accept();
}

void TSettings::CancelBtnClick() { reject(); }

void TSettings::reject()
{
    // Restored before the dialog closes, so whoever resumes after it already sees the old values.
    snapshot_.Restore();
    resultCode_ = Cancelled;
    QDialog::reject();
}

// Resets four groups; the offsets keep their values. The defaults are set in memory first because
// WriteIni then writes what the groups hold.
void TSettings::ResetAllBtnClick()
{
    if (!TSurveyPages::ConfirmResetAll()) return;
    TTimerSettings& timers = manager_.GetTimerSettings();
    TOptionSettings& options = manager_.GetOptionSettings();
    TDisplaySettingsEx& display = manager_.GetDisplaySettings();
    TSurveySettings& survey = manager_.GetSurveySettings();
    timers.ResetDefaults();
    options.ResetDefaults();
    display.ResetDefaults();
    survey.ResetDefaults();
    // Only the reset groups' keys are written: the file's other sections
    // (reports, grid columns, the expert retry count, the access rule) stay.
    TSurveyPages::WriteResetGroups(manager_.SettingsFolder(), manager_.IniFilePath(), [&](TIniFile& ini) {
        timers.WriteIni(ini);
        options.WriteIni(ini);
        display.WriteIni(ini);
        survey.WriteIni(ini);
    });
    // Without a new snapshot, Cancel would bring back the values from before the reset while the
    // ini file already held the defaults.
    snapshot_.Take();
    FillPages();
}
