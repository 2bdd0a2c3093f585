// The survey program's start: its arguments, the single-instance lock held
// by another process, the hand-back socket it listens on, and which device
// paths it takes for --serial-port.
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QApplication>

#include <gtest/gtest.h>

#include "EnvironmentOverride.h"
#include "MainWindowForm/ProgramEntry.h"
#include "PseudoTerminal.h"
#include "QtPlatform/QtUiDispatcher.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "platform/HandBackListener.h"
#include "platform/InstanceLock.h"
#include "platform/MessageBoxCodes.h"
#include "platform/SerialDevicePath.h"
#include "platform/SurveyProgramSocket.h"
#include "platform/UiServices.h"

namespace fs = std::filesystem;

namespace {

// A process that takes the lock file and keeps it until it is killed.
class TLockHolder {
public:
    // Returns only once the child has reported over the pipe, so Locked() is settled by then. If
    // the pipe or the fork fails, no byte arrives and locked_ stays false.
    explicit TLockHolder(const std::string& path)
    {
        int ready[2];
        if (::pipe(ready) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only system calls in the child of a threaded process.
            const int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0600);
            // LOCK_NB makes a lock already taken come back as '0' at once; a blocking flock would
            // leave the parent waiting in its read. The descriptor is never closed, so the lock
            // lasts as long as this process.
            const char ok = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? '1' : '0';
            [[maybe_unused]] const ssize_t n = ::write(ready[1], &ok, 1);
            // The child must never leave this loop: returning would run the rest of the test a
            // second time in the copied process.
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char ok = 0;
        // The parent has closed its own write end, so a child that dies before writing gives end
        // of file here instead of a wait without end.
        locked_ = ::read(ready[0], &ok, 1) == 1 && ok == '1';
        ::close(ready[0]);
    }
    ~TLockHolder() { Kill(); }
    bool Locked() const { return locked_; }
    void Kill()
    {
        // Makes a second call, such as the destructor's after an explicit Kill(), do nothing. It
        // also keeps -1 away from kill(), which would take it as every process this user may
        // signal.
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    bool locked_ = false;
};

bool AnyMainWindow()
{
    // Qt lists hidden top-level widgets too, so a main window that was made but never shown is
    // found as well.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (dynamic_cast<TMainWindow*>(widget)) return true;
    return false;
}

// Connects to `path`, writes `bytes` and closes.
bool SendRaw(const std::string& path, const std::string& bytes)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", path.c_str());
    // The send is tried only after a successful connect. MSG_NOSIGNAL turns a peer that has
    // already closed into a failed send, where SIGPIPE would end the whole test program.
    const bool sent = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                      ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    ::close(fd);
    return sent;
}

class RuntimeFolder : public ::testing::Test {
protected:
    // Runs after both members below are set up, so the folder exists by now.
    RuntimeFolder() { ::chmod(runtime.Path().c_str(), 0700); }
    // Must stay declared before runtimeDir, whose initialiser takes this folder's path.
    TTempDir runtime;
    TEnvironmentOverride runtimeDir{"XDG_RUNTIME_DIR", runtime.Path().string()};
};

}  // namespace

TEST(ProgramArguments, SerialPortOptionAndTheDataFile)
{
    struct TCase {
        std::vector<std::string> arguments;
        std::vector<std::string> files;
        std::string port;
        std::size_t refused;
    };
    // The option takes the argument after it as the port, wherever it stands, and the rest stay
    // files in their order. With nothing after it the option itself is refused; an unknown option
    // is refused while the file after it is still taken.
    const TCase cases[] = {
        {{}, {}, "", 0},
        {{"well.qvd"}, {"well.qvd"}, "", 0},
        {{"--serial-port", "/dev/pts/3", "well.qvd"}, {"well.qvd"}, "/dev/pts/3", 0},
        {{"well.qvd", "--serial-port", "/dev/ttyUSB0", "other.zdrw"}, {"well.qvd", "other.zdrw"}, "/dev/ttyUSB0", 0},
        {{"--serial-port"}, {}, "", 1},
        {{"--verbose", "well.qvd"}, {"well.qvd"}, "", 1},
    };
    for (const TCase& c : cases) {
        const TProgramEntry entry(c.arguments);
        EXPECT_EQ(entry.Files(), c.files);
        EXPECT_EQ(entry.SerialPort(), c.port);
        EXPECT_EQ(entry.Refused().size(), c.refused);
    }
}

TEST_F(RuntimeFolder, SecondStartAnsweredNoEndsWithoutAWindowAndTheNextStartTakesTheLock)
{
    qvp::TQtUiDispatcher dispatcher;
    TScriptedDialogs dialogs;
    qvp::TUiServicesScope services{&dispatcher, &dialogs};
    // Asked for only now, with the fixture's XDG_RUNTIME_DIR in force, so the lock lies in the
    // temporary folder and not in the user's own.
    const std::string path = qvp::TInstanceLock::LockPath();
    EXPECT_EQ(fs::path(path), runtime.Path() / "ZD4KClientSoftwareMX");

    TLockHolder holder(path);
    ASSERT_TRUE(holder.Locked());
    // Queued before Run(), because the question comes up inside that call.
    dialogs.Press(qvp::answer::No);
    TProgramEntry entry({});
    EXPECT_EQ(entry.Run(), 0);
    EXPECT_FALSE(entry.HoldsLock());
    EXPECT_FALSE(AnyMainWindow());
    ASSERT_EQ(dialogs.AskedCount(), 1u);
    EXPECT_EQ(dialogs.Asked()[0].Caption, TProgramEntry::AlreadyRunningCaption);
    EXPECT_EQ(dialogs.Asked()[0].Text, TProgramEntry::AlreadyRunningText);
    EXPECT_EQ(dialogs.Asked()[0].Flags, qvp::mb::YesNo | qvp::mb::IconWarning);

    // However the holder ends, the system lets go of its lock.
    holder.Kill();
    qvp::TInstanceLock next;
    std::string reason;
    EXPECT_TRUE(next.TryAcquire(reason)) << reason;
    qvp::TInstanceLock third;
    EXPECT_FALSE(third.TryAcquire(reason));
    // An empty reason with a false result means that somebody else holds the lock, as opposed to
    // an attempt that failed with an error.
    EXPECT_TRUE(reason.empty()) << reason;
}

TEST_F(RuntimeFolder, ListenerReplacesAStaleSocketAndTakesOnlyTheHandBackLine)
{
    const std::string folder = qvp::SurveyProgramSocketFolder();
    fs::create_directories(folder);
    ::chmod(folder.c_str(), 0700);
    // A socket file left by a program that died.
    {
        // Binding creates the socket's file and closing the descriptor does not remove it, so a
        // file stays behind that nobody listens on.
        const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", qvp::SurveyProgramSocketPath().c_str());
        ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ::close(stale);
    }
    qvp::THandBackListener listener;
    std::string reason;
    ASSERT_TRUE(listener.Listen(reason)) << reason;

    std::string why;
    ASSERT_TRUE(qvp::SendToSurveyProgram(qvp::HandBackMessage, why)) << why;
    const std::string path = qvp::SurveyProgramSocketPath();
    ASSERT_TRUE(SendRaw(path, "1025 0 0 extra\n"));
    ASSERT_TRUE(SendRaw(path, std::string(200, 'x')));
    ASSERT_TRUE(SendRaw(path, "1025 0 0"));  // no end of line
    ASSERT_TRUE(qvp::SendToSurveyProgram(qvp::HandBackMessage, why)) << why;

    const auto messages = listener.ReadMessages();
    // Has to stop the test on a mismatch: the loop below indexes the five entries of valid[] by
    // message number.
    ASSERT_EQ(messages.size(), 5u);
    // In sending order: the hand-back, the line with extra text, 200 bytes without a line end, the
    // right text without its line end, and the hand-back again.
    const bool valid[] = {true, false, false, false, true};
    for (std::size_t i = 0; i < messages.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(messages[i].Valid, valid[i]) << messages[i].Text;
        EXPECT_LE(messages[i].Text.size(), qvp::THandBackListener::MaxLineLength);
    }
    // Each message is handed out once.
    EXPECT_TRUE(listener.ReadMessages().empty());
    listener.Close();
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(RuntimeFolder, ListenerRefusesAnOpenFolderAndAFileInTheSocketsPlace)
{
    const std::string folder = qvp::SurveyProgramSocketFolder();
    fs::create_directories(folder);
    ::chmod(folder.c_str(), 0755);
    std::string reason;
    {
        // In a block of its own, so this listener is gone before the second one tries the same
        // path.
        qvp::THandBackListener listener;
        EXPECT_FALSE(listener.Listen(reason));
        EXPECT_NE(reason.find("0700"), std::string::npos) << reason;
    }
    ::chmod(folder.c_str(), 0700);
    std::ofstream(qvp::SurveyProgramSocketPath()) << "keep me";
    qvp::THandBackListener listener;
    // Drops the first refusal's text, so that what is checked next comes from the second.
    reason.clear();
    EXPECT_FALSE(listener.Listen(reason));
    EXPECT_NE(reason.find("not a socket"), std::string::npos) << reason;
    // Read back from disk to show that the refusal neither removed nor overwrote the file, unlike
    // the stale socket in the test above.
    std::ifstream kept(qvp::SurveyProgramSocketPath());
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "keep me");
}

TEST(SerialPortArgument, OnlyTerminalDevicesAreTaken)
{
    TPseudoTerminal pty;
    TTempDir folder;
    const fs::path link = folder.Path() / "tool";
    // A link with an unrelated name must be taken for what it leads to, while the plain file below
    // must be refused although it is named like a serial port.
    fs::create_symlink(pty.SlavePath(), link);
    const fs::path plain = folder.Path() / "ttyUSB0";
    std::ofstream(plain) << "";
    struct TCase {
        std::string path;
        bool taken;
    };
    // /dev/null is a character device but no terminal, so being a device is not enough.
    const TCase cases[] = {
        {pty.SlavePath(), true}, {link.string(), true},           {"/dev/null", false},
        {plain.string(), false}, {"/dev/pts/999999", false},      {"", false},
    };
    for (const TCase& c : cases) {
        std::string reason;
        EXPECT_EQ(qvp::IsTerminalDevice(c.path, reason), c.taken) << c.path;
        // A reason is given exactly when the path is refused.
        EXPECT_EQ(reason.empty(), c.taken) << c.path << ": " << reason;
    }
}
