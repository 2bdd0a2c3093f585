/*
 * Builds the expert options dialog, four tabs of survey, processing, testing and movement
 * settings, and copies values between its controls and the testing settings. FormShow loads the
 * controls and presets the result to Cancelled. The Send and Save buttons both go through
 * StoreValues and close the dialog only if it succeeds; they differ in the result code they leave,
 * and nothing is sent to the tool here. Several lists are tied to stored values by item position,
 * so their order is part of the data.
 */
#include "gui/Settings/ExpertSettings.h"

#include <QGridLayout>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "core/Logging/LogFile.h"
#include "core/Settings/MeasurementSettings.h"
#include "core/Settings/MovementThresholdSettings.h"
#include "core/Settings/SurveySettings.h"
#include "core/Settings/TestingSettings.h"
#include "core/ViewFramework/UserResponse.h"
#include "gui/QtPlatform/Fonts.h"
#include "gui/Settings/SettingsWidgets.h"
#include "platform/MessageBoxCodes.h"

namespace {

// The heading takes row 0 of the page's grid, so a page's own controls start at row 1.
QWidget* Page(QTabWidget* pages, const char* name, const QString& caption, const QString& heading)
{
    auto* page = new QWidget(pages);
    page->setObjectName(QString::fromLatin1(name));
    auto* layout = new QGridLayout(page);
    layout->setContentsMargins(6, 4, 6, 4);
    auto* title = new QLabel(heading, page);
    title->setFont(UiFontPx(15));
    title->setAlignment(Qt::AlignHCenter);
    // A column span of -1 reaches to the last column, including columns added later, so the
    // heading stays centred over the whole page.
    layout->addWidget(title, 0, 0, 1, -1);
    pages->addTab(page, caption);
    return page;
}

// Valid only for widgets made by Page, which gives them a QGridLayout; the cast itself checks
// nothing.
QGridLayout* Grid(QWidget* page) { return static_cast<QGridLayout*>(page->layout()); }

// Leaves the box outside the grid: the caller has to place it. Edit and Radio work the same way.
QCheckBox* Check(QWidget* parent, const char* name, const QString& caption)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// `digits` 0 takes any text; otherwise digits only, at most that many.
QLineEdit* Edit(QWidget* parent, const char* name, int digits)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    if (digits > 0) {
        // The pattern also accepts an empty text, so the setters can be handed one. Signs and
        // decimal points cannot be typed.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
        // The limit cuts texts set from code as well as typed ones, so it has to cover the largest
        // value FormShow may put in. Nine digits reach 999999999, which still fits a 32-bit
        // integer.
        edit->setMaxLength(digits);
    }
    return edit;
}

// A caption left of its edit, in one cell pair of the page's grid.
QLineEdit* LabelledEdit(QWidget* page, const char* name, const QString& caption, int digits, int row, int column)
{
    // The caption goes into `column` and the edit into column + 1, so the next free cell in the
    // row is column + 2.
    auto* label = new QLabel(caption, page);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Grid(page)->addWidget(label, row, column);
    QLineEdit* edit = Edit(page, name, digits);
    Grid(page)->addWidget(edit, row, column + 1);
    return edit;
}

TRadioGroup* Radio(QWidget* parent, const char* name, const QString& caption, const QStringList& items, int columns)
{
    auto* group = new TRadioGroup(caption, items, columns, parent);
    group->setObjectName(QString::fromLatin1(name));
    return group;
}

// For fields that need a decimal point, such as the expected Gt and the thresholds; their texts
// are checked when they are stored, not while typing.
constexpr int AnyText = 0;

}  // namespace

TExpertSettings::TExpertSettings(QWidget* owner, TTestingSettings& settings, TLogFile& softwareLog)
    : TSettingsForm(owner, "ExpertSettings", QStringLiteral("Expert Options")),
      settings_(settings),
      log_(softwareLog)
{
    // Has to come first, since Page adds its tabs to MainPageControl.
    AddPageControl();
    const QString overrideCaption = QStringLiteral("Override Survey Param?");

    QWidget* survey = Page(MainPageControl, "SurveyOptions", QStringLiteral("Survey Options"),
                           QStringLiteral("Survey Options"));
    // The item index is itself the stored filter value: FormShow selects by GetFilter and
    // StoreValues passes the index back. "1.6 Hz" is therefore 7, though it would come earlier in
    // order of frequency. Sorting the list or inserting an item would change the meaning of saved
    // settings.
    FilterSelect = Radio(survey, "FilterSelect", QStringLiteral("Filter Select"),
                         {QStringLiteral("8 Hz"), QStringLiteral("4 Hz"), QStringLiteral("2.7 Hz"), QStringLiteral("2 Hz"),
                          QStringLiteral("1 Hz"), QStringLiteral("0.5 Hz"), QStringLiteral("0.33 Hz"),
                          QStringLiteral("1.6 Hz"), QStringLiteral("3.3 Hz"), QStringLiteral("6.6 Hz"),
                          QStringLiteral("13 Hz")},
                         3);
    OverrideFilterCheckbox = Check(survey, "OverrideFilterCheckbox", overrideCaption);
    Grid(survey)->addWidget(FilterSelect, 1, 0, 4, 2);
    Grid(survey)->addWidget(OverrideFilterCheckbox, 5, 0, 1, 2);
    // "Optimal" is item 1 and is stored as 1, "Normal" as 0.
    FlipPlaneSelect = Radio(survey, "FlipPlaneSelect", QStringLiteral("Flip Plane Select"),
                            {QStringLiteral("Normal"), QStringLiteral("Optimal")}, 2);
    OverrideFlipPlaneCheckbox = Check(survey, "OverrideFlipPlaneCheckbox", overrideCaption);
    Grid(survey)->addWidget(FlipPlaneSelect, 6, 0, 1, 2);
    Grid(survey)->addWidget(OverrideFlipPlaneCheckbox, 7, 0, 1, 2);
    // The right half of the page uses columns 2 and 3, next to the filter and flip plane groups in
    // columns 0 and 1. The filter group spans rows 1 to 4, level with several small rows here.
    Grid(survey)->addWidget(new QLabel(QStringLiteral("Flip Count"), survey), 1, 2, 1, 2, Qt::AlignHCenter);
    FlipCountEdit = LabelledEdit(survey, "FlipCountEdit", QStringLiteral("Number of flips:"), 4, 2, 2);
    OverrideFlipCountCheckbox = Check(survey, "OverrideFlipCountCheckbox", overrideCaption);
    Grid(survey)->addWidget(OverrideFlipCountCheckbox, 3, 2, 1, 2);
    Grid(survey)->addWidget(new QLabel(QStringLiteral("Sample Counts Per Bin"), survey), 4, 2, 1, 2, Qt::AlignHCenter);
    Bin0CountEdit = LabelledEdit(survey, "Bin0CountEdit", QStringLiteral("Bin 0:"), 3, 5, 2);
    Bin1CountEdit = LabelledEdit(survey, "Bin1CountEdit", QStringLiteral("Bin 1:"), 3, 6, 2);
    Bin2CountEdit = LabelledEdit(survey, "Bin2CountEdit", QStringLiteral("Bin 2:"), 3, 7, 2);
    OverrideBinCountsCheckbox = Check(survey, "OverrideBinCountsCheckbox", overrideCaption);
    Grid(survey)->addWidget(OverrideBinCountsCheckbox, 8, 2, 1, 2);
    // Has an override box of its own, apart from the one shared by bins 0 to 2, though StoreValues
    // hands all four counts over in one call.
    Bin6CountEdit = LabelledEdit(survey, "Bin6CountEdit", QStringLiteral("Optimal Bin:"), 4, 9, 2);
    OverrideOptimalBinCountCheckbox = Check(survey, "OverrideOptimalBinCountCheckbox", QStringLiteral("Override?"));
    Grid(survey)->addWidget(OverrideOptimalBinCountCheckbox, 10, 2, 1, 2);

    QWidget* processing = Page(MainPageControl, "ProcessingOptions", QStringLiteral("Processing Options"),
                               QStringLiteral("Processing Options"));
    Grid(processing)->addWidget(new QLabel(QStringLiteral("Display Non-Forced Stations"), processing), 1, 0, 1, 2);
    ShowNonForcedStationsCheckbox = Check(processing, "ShowNonForcedStationsCheckbox", QStringLiteral("Enabled"));
    Grid(processing)->addWidget(ShowNonForcedStationsCheckbox, 2, 0, 1, 2);
    DataAcceptanceEdit = LabelledEdit(processing, "DataAcceptanceEdit", QStringLiteral("Data Acceptance Limit"), 9, 3, 0);
    ExpectedGtValueEdit =
        LabelledEdit(processing, "ExpectedGtValueEdit", QStringLiteral("Expected Gt Value"), AnyText, 4, 0);
    Grid(processing)->addWidget(new QLabel(QStringLiteral("Preferred Azimuth Options"), processing), 1, 2, 1, 2);
    AlwaysUsePreferredAzimCheckbox =
        Check(processing, "AlwaysUsePreferredAzimCheckbox", QStringLiteral("Always use preferred azimuth?"));
    Grid(processing)->addWidget(AlwaysUsePreferredAzimCheckbox, 2, 2, 1, 2);
    // Item 0 means the last station. FormShow and StoreValues both rely on that position.
    PreferredAzimuthSelect = Radio(processing, "PreferredAzimuthSelect", QStringLiteral("Preferred Azimuth Value"),
                                   {QStringLiteral("Last Station"), QStringLiteral("Starting Azimuth")}, 1);
    Grid(processing)->addWidget(PreferredAzimuthSelect, 3, 2, 3, 2);
    Grid(processing)->setRowStretch(6, 1);

    QWidget* testing = Page(MainPageControl, "TestingOptions", QStringLiteral("Testing Options"),
                            QStringLiteral("Testing Options"));
    Grid(testing)->addWidget(new QLabel(QStringLiteral("Gyro Debug Data Packets"), testing), 1, 0, 1, 2);
    GyroDebugDataCheckbox = Check(testing, "GyroDebugDataCheckbox", QStringLiteral("Enabled"));
    Grid(testing)->addWidget(GyroDebugDataCheckbox, 2, 0, 1, 2);
    Grid(testing)->addWidget(new QLabel(QStringLiteral("Retry Count"), testing), 3, 0, 1, 2);
    RetryCountEdit =
        LabelledEdit(testing, "RetryCountEdit", QStringLiteral("Number of times to retry commands:"), 9, 4, 0);
    RetryCountCheckbox = Check(testing, "RetryCountCheckbox", QStringLiteral("Enabled"));
    Grid(testing)->addWidget(RetryCountCheckbox, 5, 0, 1, 2);
    Grid(testing)->addWidget(new QLabel(QStringLiteral("Logging Level Select"), testing), 1, 2, 1, 2);
    LoggingLevelComboBox = new QComboBox(testing);
    LoggingLevelComboBox->setObjectName(QStringLiteral("LoggingLevelComboBox"));
    // Listed in level order: StoreValues sets the level to the index plus one, so "Verbose" at
    // index 2 sets level 3. A new entry in the middle would shift the levels after it.
    LoggingLevelComboBox->addItems({QStringLiteral("Warning"), QStringLiteral("Information"), QStringLiteral("Verbose"),
                                    QStringLiteral("Debug"), QStringLiteral("All")});
    Grid(testing)->addWidget(LoggingLevelComboBox, 2, 2, 1, 2);
    Grid(testing)->addWidget(new QLabel(QStringLiteral("Motion Detection Packets"), testing), 3, 2, 1, 2);
    MotionDetectionDebugCheckbox = Check(testing, "MotionDetectionDebugCheckbox", QStringLiteral("Enabled"));
    Grid(testing)->addWidget(MotionDetectionDebugCheckbox, 4, 2, 1, 2);
    Grid(testing)->setRowStretch(6, 1);

    QWidget* movement = Page(MainPageControl, "MovementAbort", QStringLiteral("Movement Abort"),
                             QStringLiteral("Movement Detection Thresholds"));
    // `edit` points at the dialog's member pointer, so the loop below can create each control and
    // assign it to its named member.
    struct TThreshold {
        QLineEdit** edit;
        const char* name;
        const char* caption;
        int row, column;
    };
    const TThreshold thresholds[] = {
        {&ZMeanEdit, "ZMeanEdit", "Z Accel Mean", 1, 0},
        {&ZVarianceEdit, "ZVarianceEdit", "Z Accel Variance", 2, 0},
        {&XYVarianceEdit, "XYVarianceEdit", "XY Accel Variance", 3, 0},
        {&XYMeanEdit, "XYMeanEdit", "XY Accel Mean", 4, 0},
        {&GMeanEdit, "GMeanEdit", "Z Gyro Mean", 1, 3},
        {&GVarianceEdit, "GVarianceEdit", "Z Gyro Variance", 2, 3},
        {&GHMeanEdit, "GHMeanEdit", "ZH Gyro Mean", 3, 3},
        {&GHVarianceEdit, "GHVarianceEdit", "ZH Gyro Variance", 4, 3},
    };
    // A threshold takes three cells: caption, edit and unit. Those listed at column 0 fill columns
    // 0 to 2, and those at column 3 fill 3 to 5.
    for (const TThreshold& t : thresholds) {
        *t.edit = LabelledEdit(movement, t.name, QString::fromLatin1(t.caption), AnyText, t.row, t.column);
        // The column also decides the unit: accelerometer thresholds stand on the left in g, gyro
        // thresholds on the right in deg/s. An entry moved to the other side would get the wrong
        // unit.
        const QString unit = t.column == 0 ? QStringLiteral("g") : QStringLiteral("deg/s");
        Grid(movement)->addWidget(new QLabel(unit, movement), t.row, t.column + 2);
    }
    OverrideMovementThresholdsCheckBox =
        Check(movement, "OverrideMovementThresholdsCheckBox", QStringLiteral("Override Values Set In Settings?"));
    Grid(movement)->addWidget(OverrideMovementThresholdsCheckBox, 5, 0, 1, -1, Qt::AlignHCenter);
    Grid(movement)->setRowStretch(6, 1);

    SendParamsToToolBtn = SettingsButton("SendParamsToToolBtn", QStringLiteral("Send Parameters To Tool"), this,
                                         [this] { SendParamsToToolBtnClick(); });
    SaveParamsBtn = SettingsButton("SaveParamsBtn", QStringLiteral("Save Parameters"), this, [this] { SaveParamsBtnClick(); });
    CancelBtn = SettingsButton("CancelBtn", QStringLiteral("Cancel"), this, [this] { CancelBtnClick(); });
    // The buttons are created as children of the dialog and handed to the row here, which sets
    // their order from left to right.
    FormLayout->addWidget(SettingsButtonRow(this, {SendParamsToToolBtn, SaveParamsBtn, CancelBtn}));
    FixSize(ClientWidth, ClientHeight);
}

// Reads everything afresh from the settings, except the logging level, which comes from the log
// file object. Entries left over from an earlier showing are overwritten.
void TExpertSettings::FormShow()
{
    const TTestingSettings& t = settings_;
    const TSurveySettings& copy = t.GetSurveySettings();
    const TMeasurementSettings& m = copy.GetMeasurementSettings();
    const TMovementThresholdSettings& thresholds = copy.GetMovementThresholds();
    const auto number = [](auto value) { return QString::number(value); };
    FlipCountEdit->setText(number(m.GetFlipCount()));
    OverrideFlipCountCheckbox->setChecked(t.OverrideFlipCount());
    Bin0CountEdit->setText(number(m.GetBin0Count()));
    Bin1CountEdit->setText(number(m.GetBin1Count()));
    Bin2CountEdit->setText(number(m.GetBin2Count()));
    OverrideBinCountsCheckbox->setChecked(t.OverrideBinCounts());
    Bin6CountEdit->setText(number(m.GetOptimalBin()));
    OverrideOptimalBinCountCheckbox->setChecked(t.OverrideOptimalBin());
    // A stored flip plane other than 1 is shown as "Normal", and storing the dialog then writes 0.
    FlipPlaneSelect->SetItemIndex(m.GetFlipPlane() == 1 ? 1 : 0);
    OverrideFlipPlaneCheckbox->setChecked(t.OverrideFlipPlane());
    FilterSelect->SetItemIndex(m.GetFilter());
    OverrideFilterCheckbox->setChecked(t.OverrideFilter());
    OverrideMovementThresholdsCheckBox->setChecked(t.OverrideMovementThresholds());
    ZMeanEdit->setText(QString::fromStdString(thresholds.ZAccelMeanText()));
    XYMeanEdit->setText(QString::fromStdString(thresholds.XYAccelMeanText()));
    GMeanEdit->setText(QString::fromStdString(thresholds.ZGyroMeanText()));
    GHMeanEdit->setText(QString::fromStdString(thresholds.ZHGyroMeanText()));
    ZVarianceEdit->setText(QString::fromStdString(thresholds.ZAccelVarianceText()));
    XYVarianceEdit->setText(QString::fromStdString(thresholds.XYAccelVarianceText()));
    GVarianceEdit->setText(QString::fromStdString(thresholds.ZGyroVarianceText()));
    GHVarianceEdit->setText(QString::fromStdString(thresholds.ZHGyroVarianceText()));
    MotionDetectionDebugCheckbox->setChecked(t.MotionDetectionPackets());
    GyroDebugDataCheckbox->setChecked(t.GyroDebugPackets());
    DataAcceptanceEdit->setText(number(t.GetDataAcceptanceLimit()));
    ExpectedGtValueEdit->setText(QString::fromStdString(t.ExpectedGtText()));
    ShowNonForcedStationsCheckbox->setChecked(t.ShowNonForcedStations());
    PreferredAzimuthSelect->SetItemIndex(t.PreferredAzimuthFromLastStation() ? 0 : 1);
    AlwaysUsePreferredAzimCheckbox->setChecked(t.AlwaysUsePreferredAzimuth());
    RetryCountEdit->setText(number(t.GetRetryCount()));
    RetryCountCheckbox->setChecked(t.RetryEnabled());
    LoggingLevelComboBox->setCurrentIndex(log_.GetLevelIndex());
    // Reset at each load, so a dialog closed without a button reports Cancelled and not the
    // outcome of an earlier showing.
    resultCode_ = Cancelled;
}

// Returns false if the movement thresholds are refused. By then the values before them have been
// stored, while the logging level has not been touched.
bool TExpertSettings::StoreValues()
{
    const auto text = [](const QLineEdit* e) { return e->text().toStdString(); };
    // Most arguments are bools passed by position, in an order unlike that of the tabs, so a
    // swapped pair would compile unnoticed. Numbers go over as text and are left to the settings
    // to parse.
    settings_.Set(OverrideBinCountsCheckbox->isChecked(), OverrideOptimalBinCountCheckbox->isChecked(),
                  OverrideFilterCheckbox->isChecked(), OverrideFlipPlaneCheckbox->isChecked(),
                  OverrideFlipCountCheckbox->isChecked(), AlwaysUsePreferredAzimCheckbox->isChecked(),
                  PreferredAzimuthSelect->ItemIndex() == 0, MotionDetectionDebugCheckbox->isChecked(),
                  OverrideMovementThresholdsCheckBox->isChecked(), GyroDebugDataCheckbox->isChecked(),
                  text(DataAcceptanceEdit), ShowNonForcedStationsCheckbox->isChecked(), text(RetryCountEdit),
                  RetryCountCheckbox->isChecked(), text(ExpectedGtValueEdit));

    // References, not copies, despite the name: the setters below write straight into the objects
    // these getters return.
    TSurveySettings& copy = settings_.GetSurveySettings();
    TMeasurementSettings& m = copy.GetMeasurementSettings();
    // The optimal bin goes last, after bins 0, 1 and 2.
    m.SetBinCountsText(text(Bin0CountEdit), text(Bin1CountEdit), text(Bin2CountEdit), text(Bin6CountEdit));
    m.SetFlipCountText(text(FlipCountEdit));
    // No selection (-1) becomes an index the setters refuse.
    m.SetFlipPlane(static_cast<std::uint16_t>(FlipPlaneSelect->ItemIndex()));
    // Cast to 16 bits, -1 becomes 65535, far beyond the last filter index, 10.
    m.SetFilter(static_cast<std::uint16_t>(FilterSelect->ItemIndex()));

    // Takes the four means first, then the four variances, each set in the order Z, XY, Z gyro, ZH
    // gyro. All are strings, so only their position tells them apart.
    if (!copy.GetMovementThresholds().SetFromText(text(ZMeanEdit), text(XYMeanEdit), text(GMeanEdit),
                                                  text(GHMeanEdit), text(ZVarianceEdit), text(XYVarianceEdit),
                                                  text(GVarianceEdit), text(GHVarianceEdit))) {
        // The message does not name the field at fault. The dialog stays open with the entered
        // texts, so the user can correct them and try again.
        TUserResponse(std::string("Expert Options"), "Set valid movement abort values!",
                      qvp::mb::Ok | qvp::mb::IconWarning);
        return false;
    }
    // For the running program only: the level is not kept in the settings file.
    log_.SetLevel(static_cast<std::uint16_t>(LoggingLevelComboBox->currentIndex() + 1));
    return true;
}

// Stores the values as Save does and leaves the sending to whoever reads the Sent result.
void TExpertSettings::SendParamsToToolBtnClick()
{
    if (!StoreValues()) return;
    // Set before accept(), so the code is in place by the time the dialog ends. Sent and Saved
    // both end as accepted, and only this code tells them apart.
    resultCode_ = Sent;
    accept();
}

// A failed store returns early, so the result stays at the Cancelled that FormShow preset, and
// closing the dialog afterwards counts as a cancel.
void TExpertSettings::SaveParamsBtnClick()
{
    if (!StoreValues()) return;
    resultCode_ = Saved;
    accept();
}

// Writes no control values to the settings; the next FormShow loads the controls again from what
// is stored.
void TExpertSettings::CancelBtnClick()
{
    resultCode_ = Cancelled;
    reject();
}
