#pragma once
// The windows that the modem thread's commands open: the connection
// options, the attenuation dialog and the firmware window. The program
// installs each at start; until then showing one does nothing. Each is shown
// modally on the user-interface thread while the modem thread waits.
#include <functional>

namespace Telvinar {

class TConnections;

class TUtilityDialogs {
public:
    using TShow = std::function<void(TConnections& connections)>;

    static void InstallConnectionOptions(TShow show);
    static void InstallAttenuation(TShow show);
    static void InstallBootloader(TShow show);

    // On the user-interface thread; false when none is installed.
    static bool ShowConnectionOptions(TConnections& connections);
    static bool ShowAttenuation(TConnections& connections);
    static bool ShowBootloader(TConnections& connections);
};

}  // namespace Telvinar
