/*
 * Builds the Display and Planning tabs and moves their values to and from the display settings.
 * The constructor only creates controls with starting values, so Fill has to run before the user
 * sees them. Changes then stay in the controls until Store writes them all back, and dropping the
 * pages without Store leaves the settings as they were. Radio groups stand for yes/no settings by
 * item index, so Fill and Store must agree on which item is which.
 */
#include "gui/Settings/DisplayPages.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/Settings/DisplaySettingsEx.h"
#include "gui/QtPlatform/Fonts.h"

namespace {

constexpr int CheckBoxFontPx = 13;

// A panel at the top of a page that takes the height its content needs.
QWidget* AddPanel(QWidget* page, const char* name)
{
    auto* panel = new QWidget(page);
    panel->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(3);
    // Maximum stops the panel from growing past its content's height; the stretch added at the end
    // of each page takes the rest. The page needs its layout before this is called, which AddPage
    // sees to.
    panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    page->layout()->addWidget(panel);
    return panel;
}

// A `fontPx` of 0 leaves the label in the font it inherits, as the Planning labels do.
QLabel* AddLabel(QWidget* panel, const char* name, const QString& text, int fontPx, bool centred)
{
    auto* label = new QLabel(text, panel);
    label->setObjectName(QString::fromLatin1(name));
    if (fontPx > 0) label->setFont(UiFontPx(fontPx));
    label->setAlignment((centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
    panel->layout()->addWidget(label);
    return label;
}

// The caption stands left of its box; the boxes line up at the right edge.
QCheckBox* AddCheckBox(QWidget* panel, const char* name, const QString& text)
{
    auto* box = new QCheckBox(text, panel);
    box->setObjectName(QString::fromLatin1(name));
    box->setFont(UiFontPx(CheckBoxFontPx));
    box->setLayoutDirection(Qt::RightToLeft);
    // The box's own direction is right to left, which would mirror a plain AlignRight to the left
    // edge. AlignAbsolute prevents that. The cast holds because AddPanel gives its panels a
    // QVBoxLayout.
    static_cast<QBoxLayout*>(panel->layout())->addWidget(box, 0, Qt::AlignRight | Qt::AlignAbsolute);
    return box;
}

// The first item starts out selected, so the group has a valid index even before Fill.
TRadioGroup* AddRadioGroup(QWidget* panel, const char* name, const QString& caption, const QStringList& items,
                           int columns)
{
    auto* group = new TRadioGroup(caption, items, columns, panel);
    group->setObjectName(QString::fromLatin1(name));
    group->SetItemIndex(0);
    panel->layout()->addWidget(group);
    return group;
}

QWidget* AddPage(QTabWidget* pages, const char* name, const QString& caption)
{
    auto* page = new QWidget(pages);
    page->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    pages->addTab(page, caption);
    return page;
}

}  // namespace

TDisplayPages::TDisplayPages(QTabWidget* pages, TDisplaySettingsEx& settings) : settings_(settings)
{
    // Display page.
    DisplayTabSheet = AddPage(pages, "DisplayTabSheet", QStringLiteral("Display"));
    QWidget* zeroPanel = AddPanel(DisplayTabSheet, "ZeroSelectPanel");
    ZeroSelectLabel = AddLabel(zeroPanel, "ZeroSelectLabel", QStringLiteral("Zero Convention"), 16, true);
    ZeroConventionSelect = AddRadioGroup(
        zeroPanel, "ZeroConventionSelect", QStringLiteral("Zero Select"),
        {QStringLiteral("Oil and Gas - Inclination - 0 Vertical"), QStringLiteral("Mining - Dip - 0 Horizontal")}, 1);
    // This class is no QObject, so `context_` bounds the life of the connection, whose handler
    // uses `this`.
    ZeroConventionSelect->OnClickWhile(&context_, [this] { ZeroConventionSelectClick(); });
    PositiveDownCheckBox = AddCheckBox(zeroPanel, "PositiveDownCheckBox", QStringLiteral("Positive Down?"));
    // Matches the starting choice, item 0; the box applies to the dip convention only.
    PositiveDownCheckBox->setVisible(false);

    QWidget* unitPanel = AddPanel(DisplayTabSheet, "UnitConventionPanel");
    UnitConventionLabel = AddLabel(unitPanel, "UnitConventionLabel", QStringLiteral("Unit Convention"), 15, true);
    UnitConventionSelect = AddRadioGroup(unitPanel, "UnitConventionSelect", QStringLiteral("Units Select"),
                                         {QStringLiteral("Metric"), QStringLiteral("Imperial")}, 2);

    QWidget* precisionPanel = AddPanel(DisplayTabSheet, "DisplayedPrecisionPanel");
    DisplayedPrecisionLabel =
        AddLabel(precisionPanel, "DisplayedPrecisionLabel", QStringLiteral("Displayed Precision"), 16, true);
    auto* editPanel = new QWidget(precisionPanel);
    editPanel->setObjectName(QStringLiteral("PrecisionEditPanel"));
    auto* editLayout = new QHBoxLayout(editPanel);
    editLayout->setContentsMargins(0, 0, 0, 0);
    DisplayedPrecisionUpDown = new QSpinBox(editPanel);
    DisplayedPrecisionUpDown->setObjectName(QStringLiteral("DisplayedPrecisionUpDown"));
    DisplayedPrecisionUpDown->setRange(0, 5);
    DisplayedPrecisionUpDown->setValue(2);
    DisplayedPrecisionUpDown->setFont(UiFontPx(16));
    if (auto* edit = DisplayedPrecisionUpDown->findChild<QLineEdit*>()) {
        edit->setObjectName(QStringLiteral("DisplayedPrecisionEdit"));
        // One character is enough while the range ends at 5. A range reaching 10 would need a
        // longer limit, and the caption beside the box names the range as well.
        edit->setMaxLength(1);
    }
    PrecisionDecriptionLabel = new QLabel(QStringLiteral("(0 - 5 decimals)"), editPanel);
    PrecisionDecriptionLabel->setObjectName(QStringLiteral("PrecisionDecriptionLabel"));
    editLayout->addStretch(1);
    editLayout->addWidget(DisplayedPrecisionUpDown);
    editLayout->addWidget(PrecisionDecriptionLabel);
    editLayout->addStretch(1);
    precisionPanel->layout()->addWidget(editPanel);
    static_cast<QVBoxLayout*>(DisplayTabSheet->layout())->addStretch(1);

    // Planning page.
    PlanningTabSheet = AddPage(pages, "PlanningTabSheet", QStringLiteral("Planning"));
    QWidget* planningPanel = AddPanel(PlanningTabSheet, "PlanningPanel");
    PlanningLabel = AddLabel(planningPanel, "PlanningLabel", QStringLiteral("Survey Log Planning"), 0, true);
    GridAxesLabel = AddLabel(planningPanel, "GridAxesLabel", QStringLiteral("Set grid equal for both axes?"), 0, false);
    EqualScaleMDLRCheckbox = AddCheckBox(planningPanel, "EqualScaleMDLRCheckbox", QStringLiteral("Depth vs Left/Right"));
    EqualScaleTVDVSCheckbox =
        AddCheckBox(planningPanel, "EqualScaleTVDVSCheckbox", QStringLiteral("TVD vs Vertical Section"));
    EqualScaleNSEWCheckbox =
        AddCheckBox(planningPanel, "EqualScaleNSEWCheckbox", QStringLiteral("North/South vs East/West"));
    DisplayStationsLabel = AddLabel(planningPanel, "DisplayStationsLabel", QStringLiteral("Display stations?"), 0, false);
    ShowGraphStationsCheckbox = AddCheckBox(planningPanel, "ShowGraphStationsCheckbox", QStringLiteral("Show Stations"));
    static_cast<QVBoxLayout*>(PlanningTabSheet->layout())->addStretch(1);

}

// Overwrites whatever the controls hold, so calling it again drops changes not yet stored.
void TDisplayPages::Fill()
{
    DisplayedPrecisionUpDown->setValue(settings_.GetPrecision());  // the up-down keeps it within 0..5
    UnitConventionSelect->SetItemIndex(settings_.IsMetric() ? 0 : 1);
    ZeroConventionSelect->SetItemIndex(settings_.IsDipConvention() ? 1 : 0);
    PositiveDownCheckBox->setChecked(settings_.IsPositiveDown());
    // Called directly, so that the check box's visibility is right without relying on SetItemIndex
    // to report a click.
    ZeroConventionSelectClick();

    EqualScaleNSEWCheckbox->setChecked(settings_.GetEqualScaleNSEW());
    EqualScaleTVDVSCheckbox->setChecked(settings_.GetEqualScaleTVDVS());
    EqualScaleMDLRCheckbox->setChecked(settings_.GetEqualScaleMDLR());
    ShowGraphStationsCheckbox->setChecked(settings_.GetDisplayGraphStations());
}

// The second argument is true for item 0, the inclination convention, while Fill asks
// IsDipConvention and picks item 1 for it. A dip setting thus shows as item 1 and is passed back
// as false. The Positive Down state is passed on even while its box is hidden.
void TDisplayPages::Store()
{
    settings_.SetDisplayOptions(DisplayedPrecisionUpDown->value(), ZeroConventionSelect->ItemIndex() == 0,
                               PositiveDownCheckBox->isChecked(), UnitConventionSelect->ItemIndex() == 0);
    // The arguments run in a different order from the boxes on the page, where depth against
    // left/right comes first. All are bools, so the compiler would not notice a swap.
    settings_.SetGraphOptions(EqualScaleNSEWCheckbox->isChecked(), EqualScaleTVDVSCheckbox->isChecked(),
                             EqualScaleMDLRCheckbox->isChecked(), ShowGraphStationsCheckbox->isChecked());
}

// Hiding the box leaves its check mark alone, so switching to inclination and back brings the
// earlier choice up again.
void TDisplayPages::ZeroConventionSelectClick()
{
    PositiveDownCheckBox->setVisible(ZeroConventionSelect->ItemIndex() == 1);
}

