/*
 * Keeps one replaceable show function for each window and runs it on request. Installing and
 * showing both go through the same table, indexed by the dialog and guarded by one mutex.
 */
#include "Telvinar/Connection/UtilityDialogs.h"

#include <mutex>

namespace Telvinar {

namespace {

// DialogCount sizes the table, so it has to stay last.
enum EDialog { ConnectionOptions, Attenuation, Bootloader, DialogCount };

std::mutex gMutex;
TUtilityDialogs::TShow gShow[DialogCount];

void Install(EDialog which, TUtilityDialogs::TShow show)
{
    std::lock_guard lock(gMutex);
    gShow[which] = std::move(show);
}

bool Show(EDialog which, TConnections& connections)
{
    TUtilityDialogs::TShow show;
    {
        std::lock_guard lock(gMutex);
        // Copied under the lock and called after it is released, so a modal window does not block
        // Install or another Show while it is open.
        show = gShow[which];
    }
    if (!show) return false;
    show(connections);
    return true;
}

}  // namespace

void TUtilityDialogs::InstallConnectionOptions(TShow show) { Install(ConnectionOptions, std::move(show)); }
void TUtilityDialogs::InstallAttenuation(TShow show) { Install(Attenuation, std::move(show)); }
void TUtilityDialogs::InstallBootloader(TShow show) { Install(Bootloader, std::move(show)); }

bool TUtilityDialogs::ShowConnectionOptions(TConnections& connections) { return Show(ConnectionOptions, connections); }
bool TUtilityDialogs::ShowAttenuation(TConnections& connections) { return Show(Attenuation, connections); }
bool TUtilityDialogs::ShowBootloader(TConnections& connections) { return Show(Bootloader, connections); }

}  // namespace Telvinar
