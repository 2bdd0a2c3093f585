#pragma once
// The "Offsets" dialog: the typed azimuth grid offset, the "Process With"
// choices, and the way into the offset wizard for the tool-face or the
// inclination offset. The result code tells its opener what to do next.
#include <cstdint>

#include <QLabel>
#include <QPushButton>
#include "gui/Settings/SettingsForm.h"

class TOffsetSettings;
class TOffsetsPanel;

class TSettingsOffsets : public TSettingsForm {
public:
    enum EResult : std::uint16_t { Done = 0, Cancelled = 1, InclinationWizard = 2, ToolFaceWizard = 3 };
    static constexpr int ClientWidth = 547;
    static constexpr int ClientHeight = 271;

    TSettingsOffsets(QWidget* owner, TOffsetSettings& settings);

    std::uint16_t ResultCode() const { return resultCode_; }

    void FormShow() override;
    void DoneBtnClick();
    void CancelBtnClick();
    void SetToolFaceBtnClick();
    void SetInclinBtnClick();

    QLabel* OffsetsLabel;
    TOffsetsPanel* Offsets;
    QPushButton* DoneBtn;
    QPushButton* CancelBtn;

private:
    void StoreAndClose(EResult code);

    std::uint16_t resultCode_ = Cancelled;
};
