#include "Settings/SettingsDisplay.h"

#include <QGridLayout>
#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

#include "QtPlatform/Fonts.h"
#include "Settings/DisplaySettingsEx.h"

namespace {

// The client area the dialog was designed for; it grows only when the
// texts need more room in the fonts at hand.
constexpr int DesignedWidth = 284;
constexpr int DesignedHeight = 330;
constexpr int ButtonPanelHeight = 41;
constexpr int CheckBoxFontPx = 13;

// A panel at the top of a page that takes the height its content needs.
QWidget* AddPanel(QWidget* page, const char* name)
{
    auto* panel = new QWidget(page);
    panel->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(3);
    panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    page->layout()->addWidget(panel);
    return panel;
}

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
    static_cast<QBoxLayout*>(panel->layout())->addWidget(box, 0, Qt::AlignRight | Qt::AlignAbsolute);
    return box;
}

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

TSettingsDisplay::TSettingsDisplay(QWidget* owner, TDisplaySettingsEx& settings) : QDialog(owner), Settings(settings)
{
    setObjectName(QStringLiteral("SettingsDisplay"));
    setWindowTitle(QStringLiteral("Display Settings"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFont(UiFont(8));

    auto* formLayout = new QVBoxLayout(this);
    formLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->setSpacing(0);

    MainPageControl = new QTabWidget(this);
    MainPageControl->setObjectName(QStringLiteral("MainPageControl"));
    formLayout->addWidget(MainPageControl, 1);

    // Display page.
    DisplayTabSheet = AddPage(MainPageControl, "DisplayTabSheet", QStringLiteral("Display"));
    QWidget* zeroPanel = AddPanel(DisplayTabSheet, "ZeroSelectPanel");
    ZeroSelectLabel = AddLabel(zeroPanel, "ZeroSelectLabel", QStringLiteral("Zero Convention"), 16, true);
    ZeroConventionSelect = AddRadioGroup(
        zeroPanel, "ZeroConventionSelect", QStringLiteral("Zero Select"),
        {QStringLiteral("Oil and Gas - Inclination - 0 Vertical"), QStringLiteral("Mining - Dip - 0 Horizontal")}, 1);
    ZeroConventionSelect->OnClick = [this] { ZeroConventionSelectClick(); };
    PositiveDownCheckBox = AddCheckBox(zeroPanel, "PositiveDownCheckBox", QStringLiteral("Positive Down?"));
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
    PlanningTabSheet = AddPage(MainPageControl, "PlanningTabSheet", QStringLiteral("Planning"));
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

    MainPageControl->setCurrentWidget(DisplayTabSheet);

    // Buttons.
    auto* buttonsPanel = new QWidget(this);
    buttonsPanel->setObjectName(QStringLiteral("BtnsGridPanel"));
    buttonsPanel->setFixedHeight(ButtonPanelHeight);
    auto* grid = new QGridLayout(buttonsPanel);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    SaveBtn = new QPushButton(QStringLiteral("Save Settings"), buttonsPanel);
    SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), buttonsPanel);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    for (QPushButton* b : {SaveBtn, CancelBtn}) {
        b->setAutoDefault(false);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    grid->addWidget(SaveBtn, 0, 0);
    grid->addWidget(CancelBtn, 0, 1);
    formLayout->addWidget(buttonsPanel);
    QObject::connect(SaveBtn, &QPushButton::clicked, this, [this] { SaveBtnClick(); });
    QObject::connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });

    // Room for the hidden check box too, so showing it never squeezes the page.
    PositiveDownCheckBox->setVisible(true);
    const QSize needed = sizeHint().expandedTo(QSize(DesignedWidth, DesignedHeight));
    PositiveDownCheckBox->setVisible(false);
    setFixedSize(needed);
}

void TSettingsDisplay::SelectPage(int index)
{
    if (index >= 0 && index < MainPageControl->count()) MainPageControl->setCurrentIndex(index);
}

int TSettingsDisplay::CurrentPage() const { return MainPageControl->currentIndex(); }

void TSettingsDisplay::showEvent(QShowEvent* event)
{
    if (!event->spontaneous()) FormShow();
    QDialog::showEvent(event);
}

void TSettingsDisplay::FormShow() { LoadFromSettings(); }

void TSettingsDisplay::LoadFromSettings()
{
    DisplayedPrecisionUpDown->setValue(Settings.GetPrecision());  // the up-down keeps it within 0..5
    UnitConventionSelect->SetItemIndex(Settings.IsMetric() ? 0 : 1);
    ZeroConventionSelect->SetItemIndex(Settings.IsDipConvention() ? 1 : 0);
    PositiveDownCheckBox->setChecked(Settings.IsPositiveDown());
    ZeroConventionSelectClick();

    EqualScaleNSEWCheckbox->setChecked(Settings.GetEqualScaleNSEW());
    EqualScaleTVDVSCheckbox->setChecked(Settings.GetEqualScaleTVDVS());
    EqualScaleMDLRCheckbox->setChecked(Settings.GetEqualScaleMDLR());
    ShowGraphStationsCheckbox->setChecked(Settings.GetDisplayGraphStations());
}

bool TSettingsDisplay::SaveToSettings()
{
    Settings.SetDisplayOptions(DisplayedPrecisionUpDown->value(), ZeroConventionSelect->ItemIndex() == 0,
                               PositiveDownCheckBox->isChecked(), UnitConventionSelect->ItemIndex() == 0);
    Settings.SetGraphOptions(EqualScaleNSEWCheckbox->isChecked(), EqualScaleTVDVSCheckbox->isChecked(),
                             EqualScaleMDLRCheckbox->isChecked(), ShowGraphStationsCheckbox->isChecked());
    return true;
}

void TSettingsDisplay::ZeroConventionSelectClick()
{
    PositiveDownCheckBox->setVisible(ZeroConventionSelect->ItemIndex() == 1);
}

void TSettingsDisplay::SaveBtnClick()
{
    if (SaveToSettings()) accept();
}

void TSettingsDisplay::CancelBtnClick() { reject(); }
