#pragma once
// The small always-on-top status window: the connection status panel, the
// tool's current, temperature and voltages (low voltage and over-temperature
// in alarm colours), the three offsets and the wireline modems' values,
// refreshed every second while it is visible. Only its position is kept in
// "FormStates.ini"; it always opens at its designed size. User-interface
// thread only; each value is read through its model's own lock.
#include <memory>
#include <string>

#include <QTimer>
#include <QWidget>

class QLabel;
class TActiveConnection;
class TCategoryPanel;
class TConnectionPresenter;
class TDisplaySettingsEx;
class TModemState;
class TOffsetSettings;
class TQVTool;
class TSaveFormState;

class TStatusDisplay : public QWidget {
public:
    static constexpr int DesignedWidth = 500;
    static constexpr int DesignedHeight = 460;
    static constexpr int ConnectionPanelHeight = 118;
    static constexpr int RefreshMs = 1000;

    TStatusDisplay(QWidget* owner, const std::string& settingsFolder, TDisplaySettingsEx& displaySettings,
                   TActiveConnection& activeConnection, TQVTool& tool, TModemState& modemState,
                   TOffsetSettings& offsetSettings);
    ~TStatusDisplay() override;

    void FormShow();
    void FormHide();
    void DisplayTimerTimer();
    // One refresh runs the three in this order.
    void RefreshModem();
    void RefreshToolSystem();
    void RefreshOffsets();

    TConnectionPresenter& ConnectionPresenter() { return *Presenter; }
    const QTimer& DisplayTimer() const { return Timer; }

    TCategoryPanel* ConnectionCategory;
    TCategoryPanel* ToolSystemCategory;
    TCategoryPanel* OffsetsCategory;
    TCategoryPanel* ModemCategory;
    QWidget* ConnectionPanel;
    QLabel* CurrentValue;
    QLabel* TemperatureValue;
    QLabel* SystemValue;
    QLabel* BatteryValue;
    QLabel* ExternalValue;
    QLabel* ToolFaceValue;
    QLabel* GridAzimuthValue;
    QLabel* InclinationValue;
    QLabel* FirmwareValue;
    QLabel* HardwareValue;
    QLabel* ModemTemperatureValue;
    QLabel* LineStatusValue;
    QLabel* LinePowerValue;
    QLabel* ToolPowerValue;
    QLabel* UpholeSerialValue;
    QLabel* DownholeSerialValue;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    TDisplaySettingsEx& DisplaySettings;
    TQVTool& Tool;
    TModemState& ModemState;
    TOffsetSettings& OffsetSettings;
    QTimer Timer;
    // Freed after the presenter, writing the final position.
    std::unique_ptr<TSaveFormState> FormState;
    std::unique_ptr<TConnectionPresenter> Presenter;
};
