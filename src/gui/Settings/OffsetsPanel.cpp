/*
 * Builds and serves the panel for the three survey offsets. The constructor lays out one column
 * per offset through the small helpers, each of which appends its widget to the layout that Column
 * gave the column, so the order of the calls is the order on screen. Fill copies the settings into
 * the widgets and Store copies back just what the user can change here: the two choices and the
 * azimuth text. The constructor does not call Fill, so the edits stay blank until the owner does.
 */
#include "gui/Settings/OffsetsPanel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/Settings/OffsetSettings.h"
#include "gui/QtPlatform/Fonts.h"
#include "gui/Settings/SettingsWidgets.h"

namespace {

// "Value: " and its edit, centred in the column.
QLineEdit* ValueEdit(QWidget* column, const char* name, bool readOnly)
{
    // The stretches before and after the label and edit take up the spare width equally, which
    // keeps the pair centred. The column must already have a layout, as Column provides, because
    // the row is added through it.
    auto* row = new QWidget(column);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    layout->addWidget(new QLabel(QStringLiteral("Value: "), row));
    auto* edit = new QLineEdit(row);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(readOnly);
    edit->setFixedWidth(70);
    layout->addWidget(edit);
    layout->addStretch(1);
    column->layout()->addWidget(row);
    return edit;
}

// Every other helper reaches the layout made here through column->layout(), so a column has to
// come from this function before anything is put in it.
QWidget* Column(QWidget* parent, const QString& heading)
{
    auto* column = new QWidget(parent);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(CentredText(column, heading, 14));
    return column;
}

// The order of the captions carries meaning: Fill and Store treat index 1, the second caption, as
// the grid or offset choice and index 0 as the true one. Swapping them would invert the stored
// setting.
TRadioGroup* ProcessSelect(QWidget* column, const char* name, const QString& first, const QString& second)
{
    auto* group = new TRadioGroup(QStringLiteral("Process With"), {first, second}, 1, column);
    group->setObjectName(QString::fromLatin1(name));
    group->SetItemIndex(0);
    column->layout()->addWidget(group);
    return group;
}

QPushButton* WizardButton(QWidget* column, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, column);
    button->setObjectName(QString::fromLatin1(name));
    // Push buttons inside a QDialog are auto-default unless told otherwise, so Enter typed in an
    // edit could press this one.
    button->setAutoDefault(false);
    column->layout()->addWidget(button);
    return button;
}

}  // namespace

// Without the wizard buttons SetToolFaceBtn and SetInclinBtn stay null, so code that connects to
// them must check first.
TOffsetsPanel::TOffsetsPanel(QWidget* parent, TOffsetSettings& settings, bool withWizardButtons)
    : QWidget(parent), settings_(settings)
{
    setObjectName(QStringLiteral("OffsetsPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    DescriptionLabel =
        CentredText(this, QStringLiteral("Offsets are added to the processed results after all calculations have been done."));
    DescriptionLabel->setObjectName(QStringLiteral("DescriptionLabel"));
    layout->addWidget(DescriptionLabel);
    auto* columns = new QWidget(this);
    auto* grid = new QGridLayout(columns);
    grid->setContentsMargins(0, 0, 0, 0);
    // Equal stretch factors let the three columns share the extra width evenly, whatever the
    // length of their texts.
    for (int c = 0; c < 3; ++c) grid->setColumnStretch(c, 1);

    QWidget* azimuth = Column(columns, QStringLiteral("Azimuth Grid Offset"));
    AzimuthEdit = ValueEdit(azimuth, "AzimuthEdit", false);
    azimuth->layout()->addWidget(CentredText(
        azimuth, QStringLiteral("The offset from true north to grid north. Offset measured from grid north to true north.")));
    azimuth->layout()->addWidget(CentredText(azimuth, QStringLiteral("Select whether grid or true azimuth is used for "
                                                              "calculations and processing of survey logs.")));
    AzimuthProcessSelect =
        ProcessSelect(azimuth, "AzimuthProcessSelect", QStringLiteral("True Azimuth"), QStringLiteral("Grid Azimuth"));

    QWidget* toolFace = Column(columns, QStringLiteral("Tool Face Offset"));
    // Read-only, like the inclination edit below: Store never reads either of them, so typed text
    // would be lost.
    ToolFaceEdit = ValueEdit(toolFace, "ToolFaceEdit", true);
    if (withWizardButtons) SetToolFaceBtn = WizardButton(toolFace, "SetToolFaceBtn", QStringLiteral("Set Tool Face Offset"));
    toolFace->layout()->addWidget(
        CentredText(toolFace, QStringLiteral("The angle from the downhole tool's toolface to the quovane tool's toolface. ")));
    toolFace->layout()->addWidget(CentredText(toolFace, QStringLiteral("While running a wireline survey, accel measurements "
                                                                "can be used to calculate the offset or a value can be "
                                                                "entered manually at any time.")));

    QWidget* inclination = Column(columns, QStringLiteral("Inclination Offset"));
    InclinEdit = ValueEdit(inclination, "InclinEdit", true);
    if (withWizardButtons) SetInclinBtn = WizardButton(inclination, "SetInclinBtn", QStringLiteral("Set Inclination Offset"));
    inclination->layout()->addWidget(
        CentredText(inclination, QStringLiteral("Inclination offset is the angle from the downhole tool to the quovane tool.")));
    InclinProcessSelect = ProcessSelect(inclination, "InclinProcessSelect", QStringLiteral("True Inclination"),
                                        QStringLiteral("Offset Inclination"));
    // A stretch at the end of each column pushes its contents to the top, so the headings line up
    // although the columns differ in height. The cast is needed because QLayout itself has no
    // addStretch; it holds because Column makes a QVBoxLayout.
    for (QWidget* column : {azimuth, toolFace, inclination})
        static_cast<QVBoxLayout*>(column->layout())->addStretch(1);
    grid->addWidget(azimuth, 0, 0);
    grid->addWidget(toolFace, 0, 1);
    grid->addWidget(inclination, 0, 2);
    layout->addWidget(columns, 1);
}

// Overwrites whatever is in the widgets, including an azimuth text that has not been stored yet.
void TOffsetsPanel::Fill()
{
    ToolFaceEdit->setText(QString::fromStdString(settings_.GetToolFace().OffsetText()));
    InclinEdit->setText(QString::fromStdString(settings_.GetInclination().OffsetText()));
    AzimuthEdit->setText(QString::fromStdString(settings_.GetAzimuth().OffsetText()));
    InclinProcessSelect->SetItemIndex(settings_.UseOffsetInclination() ? 1 : 0);
    AzimuthProcessSelect->SetItemIndex(settings_.UseGridAzimuth() ? 1 : 0);
}

// The choices are stored before the text, so they are kept whatever the azimuth edit holds. With
// "Grid Azimuth" selected, for example, ItemIndex is 1 and the flag becomes true.
void TOffsetsPanel::Store()
{
    settings_.SetUseOffsetInclination(InclinProcessSelect->ItemIndex() == 1);
    settings_.SetUseGridAzimuth(AzimuthProcessSelect->ItemIndex() == 1);
    settings_.SetAzimuthOffsetText(AzimuthEdit->text().toStdString());
}
