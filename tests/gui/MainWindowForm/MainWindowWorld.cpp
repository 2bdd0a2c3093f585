/*
 * Ties the process-wide long-progress host to one test world's lifetime and builds window options
 * from that world's members.
 */
#include "tests/gui/MainWindowForm/MainWindowWorld.h"

#include <gtest/gtest.h>

#include "core/LongProgress/LongProgressHost.h"

namespace mwtest {

TMainWindowWorld::TMainWindowWorld()
{
    ILongProgressHost::Install(&longProgress);
    std::string reason;
    // ASSERT_TRUE cannot compile in a constructor; a failed listen fails the test but construction
    // continues.
    EXPECT_TRUE(handBack.Listen(reason)) << reason;
}

// Clears the host while longProgress still exists, since members are destroyed after this body.
TMainWindowWorld::~TMainWindowWorld() { ILongProgressHost::Install(nullptr); }

TMainWindow::TOptions TMainWindowWorld::Options(const std::string& serialPort)
{
    TMainWindow::TOptions options;
    options.SerialPort = serialPort;
    options.Watcher = watcher;
    // This and the log pointers borrow members, so the window must not outlive this world.
    options.HandBack = &handBack;
    options.SoftwareLog = &software.log;
    options.PacketsLog = &packets.log;
    options.CommunicationLog = &communication.log;
    options.DataFolder = home.DataFolder().string();
    return options;
}

}  // namespace mwtest
