#pragma once
// The attenuation dialog: automatic, or manual at a level from a list that
// depends on each modem's hardware. Opened modally by the attenuation
// command while the modem thread waits; it sends its settings itself on
// this thread (hourglass cursor meanwhile), then reads the modems' status
// back and shows both in its own status line while it stays open.
#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class TRadioGroup;

namespace Telvinar {

class TConnections;

class TSetAttenuation : public QDialog {
public:
    static constexpr int ClientWidth = 442;
    static constexpr int ClientHeight = 216;
    static constexpr int DoneHeight = 40;
    // Between the Set buttons and Done: what was sent and what the modem reports now.
    static constexpr int StatusTop = 140;
    static constexpr int StatusHeight = 34;
    static constexpr int AutomaticItem = 0;
    static constexpr int ManualItem = 1;

    TSetAttenuation(QWidget* owner, TConnections& connections);

    // Makes this dialog the one the attenuation command shows.
    static void Install();

    void FormShow();
    void AttenuationTypeRadioGroupClick();
    void SetUHAttenuationBtnClick();
    void SetDHAttenuationBtnClick();
    void DisableControls();
    void FillLevelLists();
    void SelectCurrentLevels();
    void ShowAttenuationTypes();

    QLabel* UHAttenuationLabel;
    QLabel* DHAttenuationLabel;
    TRadioGroup* UHAttenuationTypeRadioGroup;
    TRadioGroup* DHAttenuationTypeRadioGroup;
    QLabel* UHAttenuationLevelLabel;
    QLabel* DHAttenuationLevelLabel;
    QComboBox* UHAttenuationLevelComboBox;
    QComboBox* DHAttenuationLevelComboBox;
    QPushButton* SetUHAttenuationBtn;
    QPushButton* SetDHAttenuationBtn;
    QPushButton* DoneBtn;
    QLabel* AttenuationStatusLabel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SendSetting(bool uphole);
    void ShowStatus(const std::string& text);
    void Message(const char* text);

    TConnections& Connections;
};

}  // namespace Telvinar
