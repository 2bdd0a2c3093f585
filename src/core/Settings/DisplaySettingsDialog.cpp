/*
 * Holds one process-wide pointer to the installed dialog, atomic so that installing and looking up
 * can happen on different threads.
 */
#include "core/Settings/DisplaySettingsDialog.h"

#include <atomic>

namespace {
std::atomic<IDisplaySettingsDialog*> gDialog{nullptr};
}  // namespace

IDisplaySettingsDialog* InstalledDisplaySettingsDialog() { return gDialog.load(); }

void InstallDisplaySettingsDialog(IDisplaySettingsDialog* dialog) { gDialog = dialog; }
