/*
 * Runs a two-button dialog around the shared display pages, which do the actual copying to and
 * from the settings. Each showing loads the controls through FormShow; Save stores them and
 * accepts, while Cancel rejects without storing. Unlike the combined settings dialog, it keeps no
 * snapshot to restore.
 */
#include "gui/Settings/SettingsDisplay.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

#include "core/Settings/DisplaySettingsEx.h"
#include "gui/QtPlatform/Fonts.h"
#include "gui/Settings/DisplayPages.h"

namespace {

// The client area the dialog was designed for; it grows only when the
// texts need more room in the fonts at hand.
constexpr int DesignedWidth = 284;
constexpr int DesignedHeight = 330;
constexpr int ButtonPanelHeight = 41;

}  // namespace

TSettingsDisplay::TSettingsDisplay(QWidget* owner, TDisplaySettingsEx& settings) : QDialog(owner)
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

    Pages = std::make_unique<TDisplayPages>(MainPageControl, settings);

    MainPageControl->setCurrentWidget(Pages->DisplayTabSheet);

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
        // Qt makes buttons in a dialog auto-default, so Enter pressed in a field could otherwise
        // trigger Save or Cancel.
        b->setAutoDefault(false);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    grid->addWidget(SaveBtn, 0, 0);
    grid->addWidget(CancelBtn, 0, 1);
    formLayout->addWidget(buttonsPanel);
    QObject::connect(SaveBtn, &QPushButton::clicked, this, [this] { SaveBtnClick(); });
    QObject::connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });

    // Room for the hidden check box too, so showing it never squeezes the page.
    Pages->PositiveDownCheckBox->setVisible(true);
    // A layout's size hint leaves out hidden widgets, hence the check box is shown just for this
    // line. The larger value wins in each direction: a hint of 300 by 310 gives 300 by 330.
    const QSize needed = sizeHint().expandedTo(QSize(DesignedWidth, DesignedHeight));
    Pages->PositiveDownCheckBox->setVisible(false);
    setFixedSize(needed);
}

// Must stay in this file, where TDisplayPages is a complete type that the unique_ptr can delete.
TSettingsDisplay::~TSettingsDisplay() = default;

void TSettingsDisplay::SelectPage(int index)
{
    if (index >= 0 && index < MainPageControl->count()) MainPageControl->setCurrentIndex(index);
}

int TSettingsDisplay::CurrentPage() const { return MainPageControl->currentIndex(); }

void TSettingsDisplay::showEvent(QShowEvent* event)
{
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored. Reloading on those would throw away what the user has changed but not saved.
    if (!event->spontaneous()) FormShow();
    QDialog::showEvent(event);
}

void TSettingsDisplay::FormShow() { LoadFromSettings(); }

void TSettingsDisplay::LoadFromSettings() { Pages->Fill(); }

bool TSettingsDisplay::SaveToSettings()
{
    // Store reports no failure, so the result is always true and Save always closes the dialog.
    Pages->Store();
    return true;
}

void TSettingsDisplay::ZeroConventionSelectClick() { Pages->ZeroConventionSelectClick(); }

void TSettingsDisplay::SaveBtnClick()
{
    if (SaveToSettings()) accept();
}

void TSettingsDisplay::CancelBtnClick() { reject(); }
