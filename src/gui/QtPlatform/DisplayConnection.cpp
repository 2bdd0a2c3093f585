/*
 * Switches off the Qt xcb plugin's shared memory through an environment variable.
 */
#include "gui/QtPlatform/DisplayConnection.h"

#include <QByteArray>
#include <QtGlobal>

namespace qvp {

void PrepareDisplayConnection() { qputenv("QT_XCB_NO_MITSHM", QByteArray("1")); }

}  // namespace qvp
