/*
 * Runs the display settings dialog modally on the caller's page and hands back the page left open,
 * after a cancel as well.
 */
#include "gui/Settings/QtDisplaySettingsDialog.h"

#include <QApplication>

#include "gui/Settings/SettingsDisplay.h"

std::int32_t TQtDisplaySettingsDialog::Execute(TDisplaySettingsEx& settings, std::int32_t& page)
{
    TSettingsDisplay dialog(QApplication::activeWindow(), settings);
    dialog.SelectPage(page);
    const int result = dialog.exec();
    page = dialog.CurrentPage();
    return result == QDialog::Accepted ? ResultOk : ResultCancel;
}
