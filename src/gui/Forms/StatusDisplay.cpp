/*
 * Shows connection, tool, offset and modem readings in a small window that stays on top and
 * refreshes while it is visible. The constructor lays out four category panels, then sets up the
 * stored window state and the presenter for the connection panel. Showing the window has the
 * presenter build that panel, fills the labels once and starts the timer; hiding it stops the
 * timer. Every timeout runs the three refresh methods, which fetch ready-made texts from the
 * modem, tool and offset objects. Nothing is pushed to the window, so a change shows at the next
 * timeout.
 */
#include "gui/Forms/StatusDisplay.h"

#include <QGridLayout>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

#include "core/Lintrel/LineStatusText.h"
#include "core/Lintrel/ModemState.h"
#include "core/Settings/DisplaySettingsEx.h"
#include "core/Settings/OffsetSettings.h"
#include "core/Tool/QVTool.h"
#include "gui/ConnectionPanel/ConnectionPresenter.h"
#include "gui/QtPlatform/CategoryPanel.h"
#include "gui/QtPlatform/Fonts.h"
#include "gui/ViewFramework/SaveFormState.h"

namespace {

constexpr int ValueHeight = 18;

// A value label centred on the window colour, initially `text`.
QLabel* ValueLabel(const char* name, const char* text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    // Besides painting the background, this flag marks value labels: the constructor uses it to
    // tell them from the captions.
    label->setAutoFillBackground(true);
    label->setFixedHeight(ValueHeight);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return label;
}

QLabel* Caption(const char* text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Captions above their value labels, one row of the category's grid per
// pair of rows, each value a column.
void AddRow(QGridLayout* grid, int row, std::initializer_list<std::pair<const char*, QLabel*>> values)
{
    // Each call fills two grid rows, captions in `row` and values in `row` + 1, so the next free
    // row is `row` + 2.
    int column = 0;
    for (const auto& [caption, value] : values) {
        // The caption gets the value's parent, which puts both into the same category content.
        grid->addWidget(Caption(caption, value->parentWidget()), row, column);
        grid->addWidget(value, row + 1, column);
        ++column;
    }
}

TCategoryPanel* NewCategory(const char* caption, const char* name, QWidget* parent)
{
    auto* category = new TCategoryPanel(caption, parent);
    category->setObjectName(name);
    return category;
}

QGridLayout* ContentGrid(TCategoryPanel* category)
{
    // Installs the grid as the content's layout. A widget can have only one, so this is called
    // once for each category, and further rows go into the returned grid.
    auto* grid = new QGridLayout(category->Content());
    grid->setContentsMargins(6, 2, 6, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(1);
    return grid;
}

// Red with white text while the alarm holds, else the window's colours.
void ShowAlarm(QLabel* label, bool alarm)
{
    // The normal colours come from the parent because the label's own palette may still hold the
    // red of an earlier alarm. The parent's Base and Text go into the label's Window and
    // WindowText roles, which a label uses for its fill and its text.
    const QPalette normal = label->parentWidget()->palette();
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, alarm ? QColor(255, 0, 0) : normal.color(QPalette::Base));
    palette.setColor(QPalette::WindowText, alarm ? QColor(255, 255, 255) : normal.color(QPalette::Text));
    label->setPalette(palette);
}

void SetText(QLabel* label, const std::string& text) { label->setText(QString::fromStdString(text)); }

}  // namespace

TStatusDisplay::TStatusDisplay(QWidget* owner, const std::string& settingsFolder,
                               TDisplaySettingsEx& displaySettings, TActiveConnection& activeConnection,
                               TQVTool& tool, TModemState& modemState, TOffsetSettings& offsetSettings)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      DisplaySettings(displaySettings), Tool(tool), ModemState(modemState), OffsetSettings(offsetSettings)
{
    setObjectName("StatusDisplay");
    setWindowTitle("Status");
    setFont(UiFont(8));
    setFixedSize(DesignedWidth, DesignedHeight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ConnectionCategory = NewCategory("Connection", "ConnectionCategory", this);
    auto* connectionLayout = new QVBoxLayout(ConnectionCategory->Content());
    connectionLayout->setContentsMargins(0, 0, 0, 0);
    // Created empty here with a fixed height; its controls arrive when FormShow calls the
    // presenter.
    ConnectionPanel = new QWidget(ConnectionCategory->Content());
    ConnectionPanel->setObjectName("ConnectionPanel");
    ConnectionPanel->setFixedHeight(ConnectionPanelHeight);
    connectionLayout->addWidget(ConnectionPanel);

    ToolSystemCategory = NewCategory("Tool System", "ToolSystemCategory", this);
    QWidget* tools = ToolSystemCategory->Content();
    CurrentValue = ValueLabel("CurrentValue", "0.00", tools);
    TemperatureValue = ValueLabel("TemperatureValue", "0.00", tools);
    SystemValue = ValueLabel("SystemValue", "0.00", tools);
    BatteryValue = ValueLabel("BatteryValue", "0.00", tools);
    ExternalValue = ValueLabel("ExternalValue", "0.00", tools);
    QGridLayout* toolGrid = ContentGrid(ToolSystemCategory);
    AddRow(toolGrid, 0, {{"Current", CurrentValue}, {"Temperature", TemperatureValue}});
    auto* voltages = new QLabel("Voltages", tools);
    QFont bold = voltages->font();
    bold.setBold(true);
    voltages->setFont(bold);
    // The heading takes row 2, below the first pair in rows 0 and 1, and spans all three columns.
    // The voltages follow in rows 3 and 4.
    toolGrid->addWidget(voltages, 2, 0, 1, 3);
    AddRow(toolGrid, 3, {{"System", SystemValue}, {"Battery", BatteryValue}, {"External", ExternalValue}});

    OffsetsCategory = NewCategory("Offsets", "OffsetsCategory", this);
    QWidget* offsets = OffsetsCategory->Content();
    ToolFaceValue = ValueLabel("ToolFaceValue", "0.00", offsets);
    GridAzimuthValue = ValueLabel("GridAzimuthValue", "0.00", offsets);
    InclinationValue = ValueLabel("InclinationValue", "0.00", offsets);
    AddRow(ContentGrid(OffsetsCategory), 0,
           {{"Tool Face", ToolFaceValue}, {"Grid Azimuth", GridAzimuthValue}, {"Inclination", InclinationValue}});

    ModemCategory = NewCategory("Wireline Modem", "ModemCategory", this);
    QWidget* modem = ModemCategory->Content();
    FirmwareValue = ValueLabel("FirmwareValue", "-/-", modem);
    HardwareValue = ValueLabel("HardwareValue", "-/-", modem);
    ModemTemperatureValue = ValueLabel("ModemTemperatureValue", "-/-", modem);
    LineStatusValue = ValueLabel("LineStatusValue", "-", modem);
    LinePowerValue = ValueLabel("LinePowerValue", "-", modem);
    ToolPowerValue = ValueLabel("ToolPowerValue", "-", modem);
    UpholeSerialValue = ValueLabel("UpholeSerialValue", "-", modem);
    DownholeSerialValue = ValueLabel("DownholeSerialValue", "-", modem);
    QGridLayout* modemGrid = ContentGrid(ModemCategory);
    AddRow(modemGrid, 0,
           {{"Firmware", FirmwareValue}, {"Hardware", HardwareValue}, {"Temperature", ModemTemperatureValue}});
    AddRow(modemGrid, 2,
           {{"Line Status", LineStatusValue}, {"Line Power", LinePowerValue}, {"Tool Power", ToolPowerValue}});
    modemGrid->addWidget(Caption("Serial Numbers", modem), 4, 0, 1, 3);
    // Two serial numbers under a three-column grid: a row layout of their own, spanning all
    // columns, shares the full width between them instead of leaving a third of it empty.
    auto* serials = new QHBoxLayout;
    serials->addWidget(UpholeSerialValue);
    serials->addWidget(DownholeSerialValue);
    modemGrid->addLayout(serials, 5, 0, 1, 3);

    for (TCategoryPanel* category : {ConnectionCategory, ToolSystemCategory, OffsetsCategory, ModemCategory})
        layout->addWidget(category);
    layout->addStretch(1);
    // Gives the value labels their normal colours before the first refresh. Captions lack the fill
    // and are passed over, and the connection panel has no controls yet that this could recolour.
    for (QLabel* value : findChildren<QLabel*>()) {
        if (value->autoFillBackground()) ShowAlarm(value, false);
    }

    Timer.setInterval(RefreshMs);
    connect(&Timer, &QTimer::timeout, this, [this] { DisplayTimerTimer(); });

    // The stored position, with the designed size put back.
    FormState = std::make_unique<TSaveFormState>(this, settingsFolder);
    setFixedSize(DesignedWidth, DesignedHeight);
    // Creating the presenter builds no controls in the panel; that is left to FormShow.
    Presenter = std::make_unique<TConnectionPresenter>(activeConnection, tool);
}

// The timer stops first so that no refresh can start during the teardown. The presenter and the
// form state go next, while the panel and the window they were given still exist; Qt deletes the
// child widgets only in the base destructor.
TStatusDisplay::~TStatusDisplay()
{
    Timer.stop();
    Presenter.reset();
    FormState.reset();
}

// Qt can also send a show event when a minimised window is restored, so FormShow may run with the
// timer already active; starting it again merely restarts the interval.
void TStatusDisplay::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    FormShow();
}

void TStatusDisplay::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    FormHide();
}

void TStatusDisplay::FormShow()
{
    // Called at every showing with the same panel, not just at the first.
    Presenter->Build(ConnectionPanel);
    // Refreshed at once, or the initial texts or those from before the hiding would stay until the
    // first timeout.
    DisplayTimerTimer();
    Timer.start();
}

void TStatusDisplay::FormHide() { Timer.stop(); }

void TStatusDisplay::DisplayTimerTimer()
{
    RefreshModem();
    RefreshToolSystem();
    RefreshOffsets();
}

void TStatusDisplay::RefreshModem()
{
    // Read on each pass, so a change of units takes effect at the next refresh without reopening
    // the window.
    const bool metric = DisplaySettings.IsMetric();
    SetText(LinePowerValue, ModemState.LinePowerText());
    SetText(ModemTemperatureValue, ModemState.TemperatureText(metric));
    SetText(LineStatusValue, LineStatusText(ModemState));
    SetText(FirmwareValue, ModemState.FirmwareText());
    SetText(HardwareValue, ModemState.HardwareText());
    SetText(UpholeSerialValue, ModemState.UpholeSerialText());
    SetText(DownholeSerialValue, ModemState.DownholeSerialText());
    SetText(ToolPowerValue, ModemState.ToolPowerText());
}

void TStatusDisplay::RefreshToolSystem()
{
    // The alarm colour is set on every pass in both directions, so the red disappears by itself
    // once the voltage is no longer low. The same holds for the temperature below.
    ShowAlarm(SystemValue, Tool.IsLowVoltage());
    SetText(SystemValue, Tool.GetSystemVoltageText(2));
    SetText(BatteryValue, Tool.GetBatteryVoltageText(2));
    SetText(ExternalValue, Tool.GetExternalVoltageText(2));
    ShowAlarm(TemperatureValue, Tool.IsOverTemperature());
    // The tool returns the figure without its unit, which is appended from the same settings
    // object that supplies the metric flag. The modem's temperature is shown just as ModemState
    // words it.
    SetText(TemperatureValue,
            Tool.GetTemperatureText(DisplaySettings.IsMetric(), 1) + DisplaySettings.TemperatureUnitText());
    SetText(CurrentValue, Tool.GetToolCurrentText(2));
}

void TStatusDisplay::RefreshOffsets()
{
    // The offsets are fetched anew each time, so an offset changed elsewhere in the program
    // appears here without any notification.
    SetText(ToolFaceValue, OffsetSettings.GetToolFace().OffsetText());
    SetText(GridAzimuthValue, OffsetSettings.GetAzimuth().OffsetText());
    SetText(InclinationValue, OffsetSettings.GetInclination().OffsetText());
}
