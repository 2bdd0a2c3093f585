#include "Settings/SettingsSurvey.h"

#include <filesystem>

#include <QGridLayout>
#include <QShowEvent>
#include <QVBoxLayout>

#include "QtPlatform/Fonts.h"
#include "Settings/ButtonRow.h"
#include "Settings/OptionSettings.h"
#include "Settings/SurveyPages.h"
#include "Settings/SurveySettings.h"
#include "ViewFramework/UserResponse.h"
#include "common/IniFile.h"
#include "platform/MessageBoxCodes.h"

namespace {

// This dialog's green falls one step less than the combined dialog's.
constexpr int SurveyGreenSpan = 64;

}  // namespace

TSettingsSurvey::TSettingsSurvey(QWidget* owner, TOptionSettings& options, TSurveySettings& survey)
    : QDialog(owner), options_(options), survey_(survey), snapshot_({nullptr, &survey, &options, nullptr, nullptr})
{
    setObjectName(QStringLiteral("SettingsSurvey"));
    setWindowTitle(QStringLiteral("Survey Settings"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFont(UiFont(8));

    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(0);
    MainPageControl = new QTabWidget(this);
    MainPageControl->setObjectName(QStringLiteral("MainPageControl"));
    form->addWidget(MainPageControl, 1);
    Survey = std::make_unique<TSurveyPages>(MainPageControl, survey, options, SurveyGreenSpan,
                                            QStringLiteral("Memory Survey"));
    Survey->MemoryTabSheet->setObjectName(QStringLiteral("MemoryTabSheet"));
    QObject::connect(Survey->MinRestTimeEdit(), &QLineEdit::textChanged, this,
                     [this] { Survey->MinRestTimeErrorLabel->clear(); });

    SaveBtn = new QPushButton(QStringLiteral("Save Settings"));
    SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
    ResetAllBtn = new QPushButton(QStringLiteral("Reset All To Defaults"));
    ResetAllBtn->setObjectName(QStringLiteral("ResetAllBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Cancel"));
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    QWidget* buttons = SettingsButtonRow(this, {SaveBtn, ResetAllBtn, CancelBtn});
    form->addWidget(buttons);
    connect(SaveBtn, &QPushButton::clicked, this, [this] { SaveBtnClick(); });
    connect(ResetAllBtn, &QPushButton::clicked, this, [this] { ResetAllBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
    setFixedSize(sizeHint().expandedTo(QSize(ClientWidth, ClientHeight)));
}

TSettingsSurvey::~TSettingsSurvey() = default;

void TSettingsSurvey::SetPageIndex(int index)
{
    if (index >= 0 && index < MainPageControl->count()) MainPageControl->setCurrentIndex(index);
}

int TSettingsSurvey::GetPageIndex() const { return MainPageControl->currentIndex(); }

void TSettingsSurvey::LockSurveyControls()
{
    ResetAllBtn->setEnabled(false);
    Survey->SetSurveyControlsLocked(true);
}

void TSettingsSurvey::UnlockSurveyControls()
{
    ResetAllBtn->setEnabled(true);
    Survey->SetSurveyControlsLocked(false);
}

void TSettingsSurvey::showEvent(QShowEvent* event)
{
    if (!event->spontaneous()) FormShow();
    QDialog::showEvent(event);
}

void TSettingsSurvey::FormShow()
{
    snapshot_.Take();
    FillPages();
    Survey->FocusFirstError();
}

void TSettingsSurvey::FillPages()
{
    TSurveyPages& s = *Survey;
    s.LatitudeEdit->setText(QString::fromStdString(survey_.LatitudeText()));
    s.LatitudeErrorLabel->setText(QString::fromStdString(survey_.LatitudeError()));
    s.StartingAzimuthEdit->setText(QString::fromStdString(survey_.StartingAzimuthText()));
    s.StartingAzimuthErrorLabel->setText(QString::fromStdString(survey_.StartingAzimuthError()));
    s.SurveyNameEdit->setText(QString::fromStdString(options_.GetSurveyName()));
    s.SurveyNameErrorLabel->setText(QString::fromStdString(options_.SurveyNameError()));
    s.ShowSurveyDirectory(QString::fromStdString(options_.GetSurveyDataDirectory()));
    s.SurveyDirectoryErrorLabel->setText(QString::fromStdString(options_.SurveyDataDirectoryError()));
    s.ShowMeasurementTime(survey_.GetMeasurementType());
    s.OrientationSelect->SetItemIndex(survey_.IsHorizontal() ? 1 : 0);
    s.LayoutSurveyInputs(survey_.IsHorizontal());

    s.FillThresholds();

    s.IgnoreMemoryStationsCheckbox->setChecked(survey_.GetIgnoreTimeDepthLog());
    s.ShowSearchWindow(survey_.GetSearchBack(), survey_.GetSearchForward());
    s.MinRestTimeUpDown->setValue(survey_.GetRestTime());
    s.MinRestTimeErrorLabel->clear();
    s.MaxRestReadingsUpDown->setValue(survey_.GetMaxRestReadings());
}

bool TSettingsSurvey::StoreSurvey()
{
    TSurveyPages& s = *Survey;
    s.MeasurementTimeErrorLabel->clear();
    survey_.SetMeasurementType(s.MeasurementTimeIndex());
    const bool horizontal = s.OrientationSelect->ItemIndex() == 1;
    survey_.SetHorizontal(horizontal);
    survey_.SetLatitudeText(s.LatitudeEdit->text().toStdString());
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
    if (StoreAll()) accept();
}

void TSettingsSurvey::CancelBtnClick() { reject(); }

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
    snapshot_.Take();
    FillPages();
}
