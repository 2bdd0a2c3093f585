// Which serial ports the utility offers and accepts, and the device watcher
// that looks at the serial devices in turn.
#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Telvinar/Connection/SerialPortList.h"
#include "platform/PollingDeviceWatcher.h"
#include "platform/UiServices.h"
#include "tests/support/FakeDeviceWatcher.h"
#include "tests/support/FakeUiThread.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitUntil.h"

namespace fs = std::filesystem;

// The settings value mixes every kind of entry, and just the two pseudo-terminals survive: blanks
// around a path are trimmed, the empty entry is skipped, a plain file and /dev/null are dropped as
// no terminals, and /dev/ttyUSB0 stays listed once.
TEST(ModemUtilityPortList, TheWatchersDevicesThenTheTerminalsNamedInTheSettings)
{
    TTempDir dir;
    TPseudoTerminal first, second;
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before SerialPortList reads it.
    std::ofstream(dir / "Telvinar.ini") << "[Ports]\nExtraDevices= " << first.SlavePath() << " ;" << dir / "file.txt"
                                        << ";;/dev/null;" << second.SlavePath() << ";/dev/ttyUSB0\n";
    std::ofstream(dir / "file.txt") << "x";
    TFakeDeviceWatcher watcher;
    watcher.SetDevices({"/dev/ttyUSB0"});
    EXPECT_EQ(Telvinar::SerialPortList(watcher, dir / "Telvinar.ini"),
              (std::vector<std::string>{"/dev/ttyUSB0", first.SlavePath(), second.SlavePath()}));
    // A missing settings file is no error: the watcher's devices are still offered.
    EXPECT_EQ(Telvinar::SerialPortList(watcher, dir / "missing.ini"), std::vector<std::string>{"/dev/ttyUSB0"});
}

TEST(ModemUtilityPortList, OnlyAListedTerminalIsAcceptedWithItsLinksResolved)
{
    TTempDir dir;
    TPseudoTerminal listed, unlisted;
    std::ofstream(dir / "file.txt") << "x";
    fs::create_symlink(listed.SlavePath(), dir / "to-pty");
    fs::create_symlink(dir / "file.txt", dir / "to-file");
    // The link to the terminal is left out of the list while the link to the file is in it. So
    // to-pty can be accepted only through its target, and to-file must be refused although its own
    // path is listed.
    const std::vector<std::string> ports = {listed.SlavePath(), dir / "file.txt", "/dev/null", dir / "to-file"};
    struct TCase {
        std::string path;
        std::string accepted;
    };
    const std::vector<TCase> cases = {
        {listed.SlavePath(), listed.SlavePath()},
        {dir / "to-pty", listed.SlavePath()},
        {unlisted.SlavePath(), ""},
        {dir / "file.txt", ""},  // listed, but no terminal
        {dir / "to-file", ""},
        {"/dev/null", ""},
        {dir / "missing", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Telvinar::ResolveListedPort(c.path, ports), c.accepted) << c.path;
}

TEST(PollingDeviceWatcher, ReportsWhatCameAndWentOnTheUserInterfaceThread)
{
    TFakeUiThread ui;
    TScriptedDialogs dialogs;
    qvp::TUiServicesScope services{&ui, &dialogs};
    // Guards both present and seen, which the lister and the subscriber touch from other threads
    // than the test's.
    std::mutex mutex;
    std::vector<std::string> present = {"/dev/ttyUSB0", "/dev/ttyUSB1"};
    qvp::TPollingDeviceWatcher watcher(
        [&] {
            std::lock_guard lock(mutex);
            return present;
        },
        1);
    // Declared after the watcher and so destroyed before it; the subscription has to end before
    // this goes out of scope.
    std::vector<std::string> seen;
    std::atomic<bool> offUiThread{false};
    const int id = watcher.Subscribe([&](qvp::EDeviceChange change, const std::string& path) {
        if (std::this_thread::get_id() != ui.ThreadId()) offUiThread = true;
        std::lock_guard lock(mutex);
        seen.push_back((change == qvp::EDeviceChange::Arrival ? "+" : "-") + path);
    });
    {
        std::lock_guard lock(mutex);
        // One swap under the lock, so that no look can find it half done. ttyUSB1 stays in both
        // lists and must cause no report.
        present = {"/dev/ttyACM0", "/dev/ttyUSB1"};
    }
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard lock(mutex);
        return seen.size() >= 2;
    }));
    watcher.Unsubscribe(id);
    // Called before the lock is taken: the lister locks the same non-recursive mutex, so a look
    // made on this thread while holding it would deadlock.
    EXPECT_EQ(watcher.SerialDevices(), (std::vector<std::string>{"/dev/ttyACM0", "/dev/ttyUSB1"}));
    std::lock_guard lock(mutex);
    // The departure comes before the arrival, and the devices present from the start are not
    // reported as arrivals.
    EXPECT_EQ(seen, (std::vector<std::string>{"-/dev/ttyUSB0", "+/dev/ttyACM0"}));
    EXPECT_FALSE(offUiThread);
}

TEST(PollingDeviceWatcher, LooksWhenTheFolderOfDeviceFilesChanges)
{
    TFakeUiThread ui;
    TScriptedDialogs dialogs;
    qvp::TUiServicesScope services{&ui, &dialogs};
    TTempDir dev;
    std::mutex mutex;
    std::vector<std::string> present = {"/dev/ttyUSB0"};
    // An interval far longer than the test: only the folder's change can make it look.
    qvp::TPollingDeviceWatcher watcher(
        [&] {
            std::lock_guard lock(mutex);
            return present;
        },
        3'600'000, dev.Path().string());
    std::vector<std::string> seen;
    const int id = watcher.Subscribe([&](qvp::EDeviceChange change, const std::string& path) {
        std::lock_guard lock(mutex);
        seen.push_back((change == qvp::EDeviceChange::Arrival ? "+" : "-") + path);
    });
    {
        std::lock_guard lock(mutex);
        // The list must change before the file appears. A look set off by the file would otherwise
        // find the old list, and with this interval no second look would follow in time.
        present = {"/dev/ttyUSB0", "/dev/ttyUSB1"};
    }
    // Only the event counts, not the file's path: the report names /dev/ttyUSB1 as the lister
    // gives it, not the file in the temporary folder.
    std::ofstream(dev.Path() / "ttyUSB1") << "";
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard lock(mutex);
        return !seen.empty();
    }));
    watcher.Unsubscribe(id);
    std::lock_guard lock(mutex);
    EXPECT_EQ(seen, (std::vector<std::string>{"+/dev/ttyUSB1"}));
}
