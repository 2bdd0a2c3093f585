/*
 * Runs the survey pages as a dialog of their own and moves values between the widgets and the
 * survey and option settings. FormShow takes a snapshot and fills the pages; Save checks the typed
 * text, stores it in steps and accepts. A step can fail after earlier ones have written to the
 * settings, so the dialog then stays open, and reject restores the snapshot to undo them.
 */
#include "gui/Settings/SettingsSurvey.h"

#include <filesystem>

#include <QGridLayout>
#include <QVBoxLayout>

#include "core/Settings/OptionSettings.h"
#include "core/Settings/SurveySettings.h"
#include "core/ViewFramework/UserResponse.h"
#include "core/common/IniFile.h"
#include "gui/QtPlatform/Fonts.h"
#include "gui/Settings/SettingsWidgets.h"
#include "gui/Settings/SurveyPages.h"
#include "platform/MessageBoxCodes.h"

namespace {

// This dialog's green falls one step less than the combined dialog's.
constexpr int SurveyGreenSpan = 64;

}  // namespace

TSettingsSurvey::TSettingsSurvey(QWidget* owner, TOptionSettings& options, TSurveySettings& survey)
    : TSettingsForm(owner, "SettingsSurvey", QStringLiteral("Survey Settings")),
      options_(options),
      survey_(survey),
      snapshot_({nullptr, &survey, &options, nullptr, nullptr})
{

    AddPageControl();
    Survey = std::make_unique<TSurveyPages>(MainPageControl, survey, options, SurveyGreenSpan,
                                            QStringLiteral("Memory Survey"));
    // The pages name this tab DataDumpTabSheet; this dialog gives it its own object name.
    Survey->MemoryTabSheet->setObjectName(QStringLiteral("MemoryTabSheet"));
    // The label's own slot: the connection ends with the label, not with the pages, which go first.
    QObject::connect(Survey->MinRestTimeEdit(), &QLineEdit::textChanged, Survey->MinRestTimeErrorLabel, &QLabel::clear);

    SaveBtn = SettingsButton("SaveBtn", QStringLiteral("Save Settings"), this, [this] { SaveBtnClick(); });
    ResetAllBtn =
        SettingsButton("ResetAllBtn", QStringLiteral("Reset All To Defaults"), this, [this] { ResetAllBtnClick(); });
    CancelBtn = SettingsButton("CancelBtn", QStringLiteral("Cancel"), this, [this] { CancelBtnClick(); });
    FormLayout->addWidget(SettingsButtonRow(this, {SaveBtn, ResetAllBtn, CancelBtn}));
    FixSize(ClientWidth, ClientHeight);
}

// Defined here, where TSurveyPages is a complete type, as the unique_ptr member needs for deleting
// it.
TSettingsSurvey::~TSettingsSurvey() = default;

void TSettingsSurvey::LockSurveyControls()
{
    // Reset All is locked with the inputs because it would replace the values they hold.
    ResetAllBtn->setEnabled(false);
    Survey->SetSurveyControlsLocked(true);
}

void TSettingsSurvey::UnlockSurveyControls()
{
    ResetAllBtn->setEnabled(true);
    Survey->SetSurveyControlsLocked(false);
}

void TSettingsSurvey::FormShow()
{
    // Taken anew at each showing, so Cancel undoes only what has changed since then.
    snapshot_.Take();
    FillPages();
    Survey->FocusFirstError();
}

void TSettingsSurvey::FillPages()
{
    TSurveyPages& s = *Survey;
    s.LatitudeEdit->setText(QString::fromStdString(survey_.LatitudeText()));
    s.StartingAzimuthEdit->setText(QString::fromStdString(survey_.StartingAzimuthText()));
    s.SurveyNameEdit->setText(QString::fromStdString(options_.GetSurveyName()));
    s.ShowSurveyDirectory(options_.GetSurveyDataDirectory());
    s.ShowMeasurementTime(survey_.GetMeasurementType());
    // The index is set before the layout call, which ends in CheckStartingAzimuth and reads it
    // there.
    s.OrientationSelect->SetItemIndex(survey_.IsHorizontal() ? 1 : 0);
    s.LayoutSurveyInputs(survey_.IsHorizontal());
    // Run explicitly because textChanged stays silent when the new text equals the old, as with an
    // empty latitude in an empty field.
    s.CheckInputs();

    s.FillThresholds();

    s.IgnoreMemoryStationsCheckbox->setChecked(survey_.GetIgnoreTimeDepthLog());
    s.ShowSearchWindow(survey_.GetSearchBack(), survey_.GetSearchForward());
    s.MinRestTimeUpDown->setValue(survey_.GetRestTime());
    s.MinRestTimeErrorLabel->clear();
    s.MaxRestReadingsUpDown->setValue(survey_.GetMaxRestReadings());
}

// StoreNames comes last and gives the result, so measurement type, orientation and latitude are
// already set when this returns false.
bool TSettingsSurvey::StoreSurvey()
{
    TSurveyPages& s = *Survey;
    s.MeasurementTimeErrorLabel->clear();
    survey_.SetMeasurementType(s.MeasurementTimeIndex());
    const bool horizontal = s.OrientationSelect->ItemIndex() == 1;
    survey_.SetHorizontal(horizontal);
    survey_.SetLatitudeText(s.LatitudeEdit->text().toStdString());
    // The azimuth field is hidden for a vertical survey, so the stored azimuth is left as it was.
    if (horizontal) survey_.SetStartingAzimuthText(s.StartingAzimuthEdit->text().toStdString());
    return s.StoreNames();
}

void TSettingsSurvey::StoreMemory()
{
    TSurveyPages& s = *Survey;
    survey_.SetIgnoreTimeDepthLog(s.IgnoreMemoryStationsCheckbox->isChecked());
    survey_.SetSearchWindow(s.BackwardSeconds(), s.ForwardSeconds());
    s.MinRestTimeErrorLabel->clear();
    survey_.SetRestTime(s.MinRestTimeUpDown->value());
    survey_.SetMaxRestReadingsText(s.MaxRestReadingsEdit()->text().toStdString());
}

bool TSettingsSurvey::StoreAll()
{
    if (!StoreSurvey()) return false;
    if (!Survey->StoreThresholds()) return false;
    StoreMemory();
    return true;
}

void TSettingsSurvey::SaveBtnClick()
{
    // Refused before anything is stored: see TSettings::SaveBtnClick.
    if (Survey->RefuseInvalidInput("Survey Settings")) return;
    if (StoreAll()) accept();
}

void TSettingsSurvey::CancelBtnClick() { reject(); }

// Escape and the close box arrive here too, through QDialog, so they restore the settings just as
// the Cancel button does.
void TSettingsSurvey::reject()
{
    snapshot_.Restore();
    QDialog::reject();
}

void TSettingsSurvey::ResetAllBtnClick()
{
    if (!TSurveyPages::ConfirmResetAll()) return;
    options_.ResetDefaults();
    survey_.ResetDefaults();
    // Only these two groups' keys are written; the rest of the file stays.
    TSurveyPages::WriteResetGroups(options_.GetSettingsFolder(), options_.IniFilePath(), [&](TIniFile& ini) {
        options_.WriteIni(ini);
        survey_.WriteIni(ini);
    });
    // The defaults are now the state to return to: a later Cancel keeps them and does not bring
    // back the values from before the reset.
    snapshot_.Take();
    FillPages();
}
