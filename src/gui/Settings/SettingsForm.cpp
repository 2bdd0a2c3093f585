/*
 * Gives settings dialogs their shared window frame, font, layout, optional tab control and fixed
 * size, and calls the derived FormShow before the window appears.
 */
#include "gui/Settings/SettingsForm.h"

#include <QShowEvent>

#include "gui/QtPlatform/Fonts.h"

TSettingsForm::TSettingsForm(QWidget* owner, const char* name, const QString& caption) : QDialog(owner)
{
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFont(UiFont(8));
    FormLayout = new QVBoxLayout(this);
    FormLayout->setContentsMargins(0, 0, 0, 0);
    FormLayout->setSpacing(0);
}

QTabWidget* TSettingsForm::AddPageControl()
{
    MainPageControl = new QTabWidget(this);
    MainPageControl->setObjectName(QStringLiteral("MainPageControl"));
    FormLayout->addWidget(MainPageControl, 1);
    return MainPageControl;
}

void TSettingsForm::FixSize(int designedWidth, int designedHeight)
{
    // Takes the larger of hint and design in each direction, so controls must be in place first.
    setFixedSize(sizeHint().expandedTo(QSize(designedWidth, designedHeight)));
}

void TSettingsForm::SetPageIndex(int index)
{
    if (MainPageControl && index >= 0 && index < MainPageControl->count()) MainPageControl->setCurrentIndex(index);
}

// Returns -1 when the dialog has no tab control.
int TSettingsForm::GetPageIndex() const { return MainPageControl ? MainPageControl->currentIndex() : -1; }

void TSettingsForm::showEvent(QShowEvent* event)
{
    // Window-system shows, such as un-minimizing, are skipped so they do not refill the pages over
    // unsaved input.
    if (!event->spontaneous()) FormShow();
    QDialog::showEvent(event);
}
