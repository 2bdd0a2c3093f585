#pragma once
// The hidden "Expert Options" dialog: overrides of the survey parameters
// sent to the tool, processing and testing options, the log level and
// overriding movement-abort thresholds. It only stores; its opener decides
// from the result code what is saved and sent.
#include <cstdint>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "gui/QtPlatform/RadioGroup.h"
#include "gui/Settings/SettingsForm.h"

class TLogFile;
class TTestingSettings;

class TExpertSettings : public TSettingsForm {
public:
    enum EResult : std::uint16_t { Saved = 0, Sent = 1, Cancelled = 2 };
    static constexpr int ClientWidth = 531;
    static constexpr int ClientHeight = 225;

    TExpertSettings(QWidget* owner, TTestingSettings& settings, TLogFile& softwareLog);

    std::uint16_t ResultCode() const { return resultCode_; }

    void FormShow() override;
    // The five store steps; false, with a message, when a threshold text is
    // not a number (the steps before it stay stored).
    bool StoreValues();
    void SendParamsToToolBtnClick();
    void SaveParamsBtnClick();
    void CancelBtnClick();

    TRadioGroup* FilterSelect;
    QCheckBox* OverrideFilterCheckbox;
    TRadioGroup* FlipPlaneSelect;
    QCheckBox* OverrideFlipPlaneCheckbox;
    QLineEdit* FlipCountEdit;
    QCheckBox* OverrideFlipCountCheckbox;
    QLineEdit* Bin0CountEdit;
    QLineEdit* Bin1CountEdit;
    QLineEdit* Bin2CountEdit;
    QCheckBox* OverrideBinCountsCheckbox;
    QLineEdit* Bin6CountEdit;
    QCheckBox* OverrideOptimalBinCountCheckbox;

    QCheckBox* ShowNonForcedStationsCheckbox;
    QLineEdit* DataAcceptanceEdit;
    QLineEdit* ExpectedGtValueEdit;
    QCheckBox* AlwaysUsePreferredAzimCheckbox;
    TRadioGroup* PreferredAzimuthSelect;

    QCheckBox* GyroDebugDataCheckbox;
    QLineEdit* RetryCountEdit;
    QCheckBox* RetryCountCheckbox;
    QComboBox* LoggingLevelComboBox;
    QCheckBox* MotionDetectionDebugCheckbox;

    QLineEdit* ZMeanEdit;
    QLineEdit* ZVarianceEdit;
    QLineEdit* XYVarianceEdit;
    QLineEdit* XYMeanEdit;
    QLineEdit* GMeanEdit;
    QLineEdit* GVarianceEdit;
    QLineEdit* GHMeanEdit;
    QLineEdit* GHVarianceEdit;
    QCheckBox* OverrideMovementThresholdsCheckBox;

    QPushButton* SendParamsToToolBtn;
    QPushButton* SaveParamsBtn;
    QPushButton* CancelBtn;

private:
    TTestingSettings& settings_;
    TLogFile& log_;
    std::uint16_t resultCode_ = Cancelled;
};
