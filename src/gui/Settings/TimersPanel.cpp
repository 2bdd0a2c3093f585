/*
 * Lays out the accel-data and measurement timer controls in two columns and copies values between
 * them and the timer settings. The constructor only creates widgets and leaves them at their
 * defaults, so `Fill` has to run before the controls show what is stored, and edits stay in the
 * widgets until `Store` is called. The settings are held by reference and must outlive the panel.
 */
#include "gui/Settings/TimersPanel.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/Settings/TimerSettings.h"
#include "gui/QtPlatform/Fonts.h"
#include "gui/Settings/SettingsWidgets.h"

namespace {

// Typing is limited to as many digits as the largest value has.
QSpinBox* Period(QWidget* parent, const char* name, const char* editName, int minimum, int maximum)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    // A new spin box stops at 99, so without this range the measurement period could not reach
    // 1800. `setValue` clamps to the same range.
    box->setRange(minimum, maximum);
    // The spin box makes its line edit itself, so the edit is looked up among the children to be
    // named and limited.
    if (auto* edit = box->findChild<QLineEdit*>()) {
        edit->setObjectName(QString::fromLatin1(editName));
        // A maximum of 99 allows 2 characters and 1800 allows 4. A prefix or suffix on the box
        // would count against this length too.
        edit->setMaxLength(static_cast<int>(QString::number(maximum).size()));
    }
    return box;
}

QCheckBox* TimerCheck(QWidget* parent, const char* name, const QString& caption)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

}  // namespace

TTimersPanel::TTimersPanel(QWidget* parent, TTimerSettings& settings) : QFrame(parent), settings_(settings)
{
    setObjectName(QStringLiteral("TimersPanel"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    auto* layout = new QVBoxLayout(this);
    HeadingLabel = CentredText(this, QStringLiteral("Auto Timers"), 16);
    InformationLabel = CentredText(
        this, QStringLiteral("Set the number of seconds between each action using the arrow keys or entering a value. "
                             "Enable the action by checking the box. Or enable 'Continuous Mode' which starts the new "
                             "action as soon as the previous action is finished."));
    layout->addWidget(HeadingLabel);
    layout->addWidget(InformationLabel);

    auto* columns = new QWidget(this);
    auto* grid = new QGridLayout(columns);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->addWidget(CentredText(columns, QStringLiteral("Accel Data AutoTimer"), 14), 0, 0);
    grid->addWidget(CentredText(columns, QStringLiteral("Measurement AutoTimer"), 14), 0, 1);
    // The two ranges are written out again in the captions below the boxes, so a changed limit
    // needs both places edited.
    AccelTimerUpDown = Period(columns, "AccelTimerUpDown", "AccelTimerEdit", 1, 99);
    MeasurementTimerUpDown = Period(columns, "MeasurementTimerUpDown", "MeasurementTimerEdit", 20, 1800);
    grid->addWidget(AccelTimerUpDown, 1, 0, Qt::AlignHCenter);
    grid->addWidget(MeasurementTimerUpDown, 1, 1, Qt::AlignHCenter);
    grid->addWidget(CentredText(columns, QStringLiteral("1 - 99 seconds")), 2, 0);
    grid->addWidget(CentredText(columns, QStringLiteral("20 - 1800 seconds")), 2, 1);
    AccelTimerEnableCheckbox = TimerCheck(columns, "AccelTimerEnableCheckbox", QStringLiteral("Enable Timer"));
    MeasurementTimerEnableCheckbox = TimerCheck(columns, "MeasurementTimerEnableCheckbox", QStringLiteral("Enable Timer"));
    // Continuous mode belongs to the measurement timer alone, which is why row 4 has nothing in
    // the accel column.
    MeasurementTimerContinuousCheckbox =
        TimerCheck(columns, "MeasurementTimerContinuousCheckbox", QStringLiteral("Continuous Mode"));
    grid->addWidget(AccelTimerEnableCheckbox, 3, 0, Qt::AlignHCenter);
    grid->addWidget(MeasurementTimerEnableCheckbox, 3, 1, Qt::AlignHCenter);
    grid->addWidget(MeasurementTimerContinuousCheckbox, 4, 1, Qt::AlignHCenter);
    grid->addWidget(CentredText(columns, QStringLiteral("This action automatically clicks the 'Get Accel Data' button which "
                                                 "will get the currently selected Accel Data Type.")),
                    5, 0);
    grid->addWidget(CentredText(columns, QStringLiteral("This action automatically clicks the 'Start Measurement' button of "
                                                 "the currently running survey type.")),
                    5, 1);
    layout->addWidget(columns);
    layout->addStretch(1);
}

void TTimersPanel::Fill()
{
    // A stored period outside the box's range is shown clamped: a measurement period of 5 appears
    // as 20, and a later `Store` writes that 20 back.
    AccelTimerUpDown->setValue(settings_.GetAccelTimer());
    AccelTimerEnableCheckbox->setChecked(settings_.IsAccelEnabled());
    MeasurementTimerUpDown->setValue(settings_.GetGyroTimer());
    MeasurementTimerEnableCheckbox->setChecked(settings_.IsGyroEnabled());
    MeasurementTimerContinuousCheckbox->setChecked(settings_.IsContinuous());
}

void TTimersPanel::Store()
{
    // All five values go over in one call, accel pair first. `int` and `bool` convert to each
    // other silently, so swapped arguments would still compile.
    settings_.Set(AccelTimerUpDown->value(), AccelTimerEnableCheckbox->isChecked(), MeasurementTimerUpDown->value(),
                  MeasurementTimerEnableCheckbox->isChecked(), MeasurementTimerContinuousCheckbox->isChecked());
}
