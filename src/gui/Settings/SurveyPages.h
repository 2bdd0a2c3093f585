#pragma once
// The "Survey", "Movement Thresholds" and memory-survey pages that the
// combined settings dialog and the survey settings dialog both carry: their
// controls and the rules that act on the controls alone. Filling and storing
// differ between the two dialogs and stay with them.
#include <QCheckBox>
#include <QColor>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>

#include "gui/QtPlatform/RadioGroup.h"
#include "gui/Settings/RestTimeSpinBox.h"

#include <functional>
#include <string>

class TIniFile;
class TOptionSettings;
class TSurveySettings;

class TSurveyPages {
public:
    static constexpr int MeasurementTypeCount = 10;
    static constexpr int SliderMinimum = 10;
    static constexpr int SliderMaximum = 180;

    // Adds the three pages to `pages`. `greenSpan` is how far the
    // measurement time's green falls from "None" to "8 Minutes".
    TSurveyPages(QTabWidget* pages, TSurveySettings& survey, TOptionSettings& options, int greenSpan,
                 const QString& memoryCaption);

    static QString MeasurementTimeText(int index);
    static QColor MeasurementTimeColour(int index, int greenSpan);
    void ShowMeasurementTime(int index);
    int MeasurementTimeIndex() const { return measurementIndex_; }
    void DecreaseTimeBtnClick();
    void IncreaseTimeBtnClick();

    // The latitude and starting azimuth side by side when horizontal, the
    // latitude alone when vertical.
    void LayoutSurveyInputs(bool horizontal);
    void OrientationSelectClick();

    int BackwardSeconds() const;
    int ForwardSeconds() const;
    void ShowSearchWindow(int back, int forward);
    void UpdateQueryWindow();

    void FillThresholds();
    bool StoreThresholds();
    void ResetThresholdsBtnClick();
    void DefaultSurveyNameButtonClick();
    void SelectSurveyDirectoryBtnClick();
    // The folder's own bytes are kept for SurveyDirectory while its text is not changed.
    void ShowSurveyDirectory(const std::string& folder);
    std::string SurveyDirectory() const;
    // Opens the survey page on the first input that keeps a survey from
    // starting; true when one was found.
    bool FocusFirstError();
    void SetSurveyControlsLocked(bool locked);
    // The directory, then the name; a name the option settings refuse shows
    // why in red, gets the focus and leaves the stored name as it was. A
    // directory that does not exist is made first; when it cannot be, the
    // red text says why and nothing is stored.
    bool StoreNames();
    // Before anything is stored: the first enabled input whose text would not
    // be stored as typed (the survey name, the latitude, the starting azimuth
    // when "Horizontal" is chosen, a movement threshold) gets its page, the
    // focus and a message under `caption` naming it and saying why; true
    // then, and the caller stores nothing.
    bool RefuseInvalidInput(const std::string& caption);
    // The red texts under the name, directory, latitude and starting
    // azimuth, judged from what the edits hold now (and the orientation
    // chosen); they follow every change of those edits.
    void CheckInputs();

    // Helpers both dialogs use around these pages: the Reset All question,
    // and writing the reset groups into the settings file (its other
    // sections untouched).
    static bool ConfirmResetAll();
    static void WriteResetGroups(const std::string& folder, const std::string& iniPath,
                                 const std::function<void(TIniFile&)>& write);

    QWidget* SurveyTabSheet;
    QLabel* MeasurementTimeLabel;
    QPushButton* DecreaseTimeBtn;
    QLabel* MeasurementTimeEdit;
    QPushButton* IncreaseTimeBtn;
    QLabel* MeasurementTimeErrorLabel;
    QLabel* SurveyNameLabel;
    QLineEdit* SurveyNameEdit;
    QPushButton* DefaultSurveyNameButton;
    QLabel* SurveyNameErrorLabel;
    QLabel* SurveyDirectoryLabel;
    QLineEdit* SurveyDirectoryEdit;
    QPushButton* SelectSurveyDirectoryBtn;
    QLabel* SurveyDirectoryErrorLabel;
    QLabel* OrientationSelectLabel;
    TRadioGroup* OrientationSelect;
    QWidget* SurveyInputsGridPanel;
    QWidget* LatitudePanel;
    QLabel* LatitudeLabel;
    QLineEdit* LatitudeEdit;
    QLabel* LatitudeErrorLabel;
    QWidget* StartingAzimuthPanel;
    QLabel* StartingAzimuthEditLabel;
    QLineEdit* StartingAzimuthEdit;
    QLabel* StartingAzimuthErrorLabel;

    QWidget* MovementThresholdsTabSheet;
    QLabel* MovementThresholdsLabel;
    QLineEdit* ZMeanEdit;
    QLineEdit* ZVarianceEdit;
    QLineEdit* XYMeanEdit;
    QLineEdit* XYVarianceEdit;
    QLineEdit* GMeanEdit;
    QLineEdit* GVarianceEdit;
    QLineEdit* GHMeanEdit;
    QLineEdit* GHVarianceEdit;
    QPushButton* ResetThresholdsBtn;

    QWidget* MemoryTabSheet;
    QLabel* IgnoreMemoryStationsTop;
    QLabel* IgnoreMemoryStationsLabel;
    QCheckBox* IgnoreMemoryStationsCheckbox;
    QLabel* MaxRestReadingsLabel;
    QSpinBox* MaxRestReadingsUpDown;  // its line edit is MaxRestReadingsEdit
    QLabel* MinRestTimeLabel;
    TRestTimeSpinBox* MinRestTimeUpDown;  // its line edit is MinRestTimeEdit
    QLabel* MinRestTimeErrorLabel;
    QLabel* QueryWindowLabel;
    QLabel* QueryWindowDescriptionLabel;
    QWidget* WindowBackPanel;
    QWidget* WindowPanel;     // the sky-blue bar
    QLabel* WindowBackLabel;  // the text on the bar
    QSlider* BackwardsTrackBar;
    QLabel* BackwardsTrackbarLabel;
    QSlider* ForwardsTrackBar;
    QLabel* ForwardsTrackbarLabel;

    QLineEdit* MaxRestReadingsEdit() const;
    QLineEdit* MinRestTimeEdit() const;

private:
    void CheckSurveyName();
    void CheckSurveyDirectory();
    void CheckLatitude();
    void CheckStartingAzimuth();

    QTabWidget* pages_;
    TSurveySettings& survey_;
    TOptionSettings& options_;
    int greenSpan_;
    int measurementIndex_ = 0;
    QGridLayout* inputsGrid_ = nullptr;
    std::string shownDirectory_;
    // The controls' connections end with these pages: the dialog's
    // controls go after them.
    QObject context_;
};
