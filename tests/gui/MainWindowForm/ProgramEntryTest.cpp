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
#include <memory>
#include <string>
#include <vector>

#include <QApplication>

#include <gtest/gtest.h>

#include "gui/MainWindowForm/ProgramEntry.h"
#include "gui/QtPlatform/QtUiDispatcher.h"
#include "platform/Clock.h"
#include "platform/HandBackListener.h"
#include "platform/InstanceLock.h"
#include "platform/MessageBoxCodes.h"
#include "platform/SerialDevicePath.h"
#include "platform/SurveyFileLock.h"
#include "platform/SurveyProgramSocket.h"
#include "platform/UiServices.h"
#include "tests/support/EnvironmentOverride.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// A process that takes the lock file and keeps it until it is killed; with
// `tellPid` it writes its process id into the file, as a survey file's
// holder does.
class TLockHolder {
public:
    // The pipe makes the constructor wait until the child has tried for the lock and sent its
    // one-byte verdict, so Locked() is final as soon as the object exists. If fork fails, no
    // writer is left once the parent closes its end, the read meets end of file, and Locked() is
    // false.
    explicit TLockHolder(const std::string& path, bool tellPid = false)
    {
        int ready[2];
        if (::pipe(ready) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only system calls in the child of a threaded process.
            const int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0600);
            // LOCK_NB matters here: if the lock were already taken, a blocking flock would leave
            // the parent stuck in its read, whereas this reports '0' at once.
            char ok = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? '1' : '0';
            if (tellPid) {
                // The number is built backwards from the end of the buffer, as snprintf is not a
                // plain system call. For process 4321 the newline goes to index 15 and the digits
                // to 14 down to 11, so `at` ends at 11 and 16 - 11 = 5 bytes are written.
                char digits[16];
                int at = sizeof(digits);
                digits[--at] = '\n';
                for (pid_t pid = ::getpid(); pid > 0; pid /= 10) digits[--at] = static_cast<char>('0' + pid % 10);
                const auto size = static_cast<ssize_t>(sizeof(digits) - static_cast<std::size_t>(at));
                if (::write(fd, digits + at, static_cast<std::size_t>(size)) != size) ok = '0';
            }
            // The verdict goes out after the process id is written, so a parent that sees Locked()
            // can rely on the file's text being complete.
            [[maybe_unused]] const ssize_t n = ::write(ready[1], &ok, 1);
            // The child must not leave this block, or it would run on as a second copy of the test
            // program. pause() returns after a handled signal, hence the loop.
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char ok = 0;
        locked_ = ::read(ready[0], &ok, 1) == 1 && ok == '1';
        ::close(ready[0]);
    }
    ~TLockHolder() { Kill(); }
    bool Locked() const { return locked_; }
    pid_t Pid() const { return pid_; }
    // SIGKILL cannot be caught, so the child gets no chance to tidy up. waitpid returns once the
    // child has ended and its descriptors are closed, so a caller can try for the lock straight
    // afterwards without a race.
    void Kill()
    {
        // A pid of -1 must not reach kill(), which would then signal every process the user may
        // signal. The guard also lets the destructor follow an explicit Kill() harmlessly.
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
    // Qt lists hidden top-level widgets too, so a window that was created but not shown counts as
    // well.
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
    // A connect succeeds once the connection is queued in the listener's backlog, so a
    // single-threaded test can send first and let the listener read later. The bytes stay readable
    // after this end closes. MSG_NOSIGNAL turns a vanished peer into an error return instead of a
    // SIGPIPE that would end the test program.
    const bool sent = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                      ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    ::close(fd);
    return sent;
}

// A client of the hand-back socket that connects and sends nothing.
class TSilentClient {
public:
    // Connects without waiting (a full backlog refuses it).
    explicit TSilentClient(const std::string& path)
        : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", path.c_str());
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~TSilentClient() { ::close(fd_); }
    // A copy would close the same descriptor a second time.
    TSilentClient(const TSilentClient&) = delete;
    TSilentClient& operator=(const TSilentClient&) = delete;
    bool Connected() const { return connected_; }
    // Whether the listener has closed its end.
    bool LetGo() const
    {
        char byte = 0;
        // recv gives 0 when the peer has closed its end. A connection that is open but quiet gives
        // -1 instead, so it does not count as let go.
        return ::recv(fd_, &byte, 1, MSG_DONTWAIT) == 0;
    }

private:
    int fd_;
    bool connected_ = false;
};

class RuntimeFolder : public ::testing::Test {
protected:
    RuntimeFolder() { ::chmod(runtime.Path().c_str(), 0700); }
    // Declared before runtimeDir, whose initializer reads this folder's path.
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
    // A --serial-port with nothing after it is refused and leaves the port empty. An unknown
    // option is refused by itself, and the file named after it is still kept. Files keep their
    // order even with the option between them.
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
    const std::string path = qvp::TInstanceLock::LockPath();
    EXPECT_EQ(fs::path(path), runtime.Path() / "ZD4KClientSoftwareMX");

    TLockHolder holder(path);
    ASSERT_TRUE(holder.Locked());
    // The answer is lined up before Run(), which asks its question and returns within the one
    // call.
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
    // `next` keeps the lock to the end of the test, so `third` is turned away even though both
    // belong to the same process. The reason stays empty in that case: a lock that is merely held
    // is not reported as an error.
    qvp::TInstanceLock next;
    std::string reason;
    EXPECT_TRUE(next.TryAcquire(reason)) << reason;
    qvp::TInstanceLock third;
    EXPECT_FALSE(third.TryAcquire(reason));
    EXPECT_TRUE(reason.empty()) << reason;
}

TEST_F(RuntimeFolder, ASurveyFileHeldByAnotherProcessIsRefusedWithItsHolderNamed)
{
    const std::string survey = (runtime.Path() / "surveys" / "Well 7.qvd").string();
    const std::string lockPath = qvp::TSurveyFileLock::LockPathFor(survey);
    // Beside the file, where every program that can write it looks.
    EXPECT_EQ(lockPath, survey + ".lock");
    // The same file by another spelling has the same lock.
    EXPECT_EQ(qvp::TSurveyFileLock::LockPathFor((runtime.Path() / "surveys" / "." / "Well 7.qvd").string()), lockPath);
    // These paths are worked out before the surveys folder exists, so LockPathFor must not depend
    // on the file or its folder being there.
    EXPECT_NE(qvp::TSurveyFileLock::LockPathFor((runtime.Path() / "surveys" / "Well 8.qvd").string()), lockPath);
    fs::create_directories(runtime.Path() / "surveys");

    qvp::TSurveyFileLock lock;
    std::string holder, reason;
    {
        // The folder has to exist by now, since O_CREAT makes the lock file but not its parent.
        // The end of this block kills the holder and frees the lock for the next claim.
        TLockHolder other(lockPath, true);
        ASSERT_TRUE(other.Locked());
        EXPECT_EQ(lock.Claim(survey, holder, reason), qvp::TSurveyFileLock::EClaim::HeldElsewhere) << reason;
        EXPECT_NE(holder.find("(process " + std::to_string(other.Pid()) + ")"), std::string::npos) << holder;
    }
    // Once the holder is gone the file is this process's, which says so.
    ASSERT_EQ(lock.Claim(survey, holder, reason), qvp::TSurveyFileLock::EClaim::Held) << reason;
    // The lock file still held the dead process's id. Comparing the whole content shows that the
    // claim replaced that text and left none of it behind.
    EXPECT_EQ(ReadFileBytes(lockPath), std::to_string(::getpid()) + "\n" + qvp::TSurveyFileLock::LockMark);
    // Claiming the same survey again must not collide with the lock this object already has.
    EXPECT_EQ(lock.Claim(survey, holder, reason), qvp::TSurveyFileLock::EClaim::Held) << reason;
    // Another survey file takes the lock's place; the first is let go and its file removed.
    const std::string next = (runtime.Path() / "surveys" / "Well 8.qvd").string();
    ASSERT_EQ(lock.Claim(next, holder, reason), qvp::TSurveyFileLock::EClaim::Held) << reason;
    EXPECT_FALSE(fs::exists(lockPath));
    // The holder's open creates the removed file anew, and its flock shows that the old path is
    // free for another process.
    TLockHolder after(lockPath);
    EXPECT_TRUE(after.Locked());
    lock.Release();
    EXPECT_FALSE(fs::exists(qvp::TSurveyFileLock::LockPathFor(next)));
}

TEST_F(RuntimeFolder, ListenerReplacesAStaleSocketAndTakesOnlyTheHandBackLine)
{
    const std::string folder = qvp::SurveyProgramSocketFolder();
    fs::create_directories(folder);
    ::chmod(folder.c_str(), 0700);
    // A socket file left by a program that died.
    {
        // bind() creates the socket file and close() does not remove it, which is the state a dead
        // program leaves. Nothing listens on it.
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

    // Five clients have connected, written and closed by now, and a single call must return them
    // all in the order they connected.
    const auto messages = listener.ReadMessages();
    ASSERT_EQ(messages.size(), 5u);
    // Only the first and last are accepted. In between come a line with extra text, 200 characters
    // without a line end, and a line cut off before its newline. Each still yields a message,
    // marked invalid.
    const bool valid[] = {true, false, false, false, true};
    for (std::size_t i = 0; i < messages.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(messages[i].Valid, valid[i]) << messages[i].Text;
        EXPECT_LE(messages[i].Text.size(), qvp::THandBackListener::MaxLineLength);
    }
    EXPECT_TRUE(listener.ReadMessages().empty());
    listener.Close();
    EXPECT_FALSE(fs::exists(path));
}

// A listener whose clients' deadlines run on the program's clock, which
// here moves only when told, and clients that connect and say nothing.
class ListenerOnAManualClock : public RuntimeFolder {
protected:
    void SetUp() override { ASSERT_TRUE(listener.Listen(reason)) << reason; }
    // `count` more silent clients; one refused fails the test.
    void Connect(std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i) {
            silent.push_back(std::make_unique<TSilentClient>(qvp::SurveyProgramSocketPath()));
            // A fatal assertion leaves just this helper, so callers wrap Connect in
            // ASSERT_NO_FATAL_FAILURE to stop the test as well.
            ASSERT_TRUE(silent.back()->Connected()) << silent.size();
        }
    }

    // The order of these members matters: the clock and its override are in place before the
    // listener is built, and the listener is destroyed before either of them goes.
    qvp::TManualClock clock{1000};
    qvp::TClockOverride useClock{clock};
    qvp::THandBackListener listener;
    std::string reason;
    // TSilentClient can be neither copied nor moved, so the growing vector holds pointers.
    std::vector<std::unique_ptr<TSilentClient>> silent;
};

TEST_F(ListenerOnAManualClock, SilentClientsAreNeverWaitedForAndGoAtTheirDeadline)
{
    // However often it is called, the listener reads what there is and
    // returns: nothing is waited for and no client is let go before its time.
    for (int batch = 0; batch < 5; ++batch) {
        ASSERT_NO_FATAL_FAILURE(Connect(4));
        ASSERT_TRUE(listener.ReadMessages().empty()) << batch;
    }
    // The clock stands still at 1000, so further calls alone must not bring any of the 20 clients
    // closer to its deadline.
    for (int call = 0; call < 5; ++call) EXPECT_TRUE(listener.ReadMessages().empty()) << call;
    for (const auto& client : silent) EXPECT_FALSE(client->LetGo());

    // The hand-back line gets through while they hold on.
    ASSERT_TRUE(qvp::SendToSurveyProgram(qvp::HandBackMessage, reason)) << reason;
    auto messages = listener.ReadMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].Valid);

    // This tests the exact edge: at 1000 + ClientWaitMs - 1 the clients are still held, and one
    // millisecond later they are due.
    clock.Advance(qvp::THandBackListener::ClientWaitMs - 1);
    EXPECT_TRUE(listener.ReadMessages().empty());
    clock.Advance(1);
    messages = listener.ReadMessages();
    // A client that times out is reported rather than dropped in silence: each of the 20 gives one
    // invalid message with empty text.
    ASSERT_EQ(messages.size(), silent.size());
    for (const auto& message : messages) {
        EXPECT_FALSE(message.Valid);
        EXPECT_EQ(message.Text, "");
    }
    for (const auto& client : silent) EXPECT_TRUE(client->LetGo());
    EXPECT_TRUE(listener.ReadMessages().empty());
}

TEST_F(ListenerOnAManualClock, AFloodOfClientsIsTakenAFewAtATime)
{
    constexpr std::size_t Max = qvp::THandBackListener::MaxClients;
    constexpr std::size_t PerCall = qvp::THandBackListener::AcceptsPerCall;
    // All of these must fit into the socket's backlog, because nothing is accepted until the first
    // ReadMessages and a refused connect fails the test.
    ASSERT_NO_FATAL_FAILURE(Connect(Max + PerCall));
    EXPECT_TRUE(listener.ReadMessages().empty());
    EXPECT_EQ(listener.PendingClients(), PerCall);
    for (int call = 0; call < 10; ++call) EXPECT_TRUE(listener.ReadMessages().empty());
    // Further calls fill the listener up to its limit and no further. The remaining PerCall
    // clients stay queued in the backlog.
    EXPECT_EQ(listener.PendingClients(), Max);
    // The first ones' time is up: they go, and the ones that waited are taken next.
    clock.Advance(qvp::THandBackListener::ClientWaitMs);
    EXPECT_EQ(listener.ReadMessages().size(), Max);
    // The late clients connected before the clock moved, yet none is due here: their wait runs
    // from when the listener takes them, not from when they connected. That is why a second full
    // ClientWaitMs is needed below.
    EXPECT_TRUE(listener.ReadMessages().empty());
    EXPECT_EQ(listener.PendingClients(), PerCall);
    clock.Advance(qvp::THandBackListener::ClientWaitMs);
    EXPECT_EQ(listener.ReadMessages().size(), PerCall);
    EXPECT_EQ(listener.PendingClients(), 0u);
    for (const auto& client : silent) EXPECT_TRUE(client->LetGo());
}

TEST_F(RuntimeFolder, ListenerRefusesAnOpenFolderAndAFileInTheSocketsPlace)
{
    const std::string folder = qvp::SurveyProgramSocketFolder();
    fs::create_directories(folder);
    ::chmod(folder.c_str(), 0755);
    std::string reason;
    {
        qvp::THandBackListener listener;
        EXPECT_FALSE(listener.Listen(reason));
        EXPECT_NE(reason.find("0700"), std::string::npos) << reason;
    }
    ::chmod(folder.c_str(), 0700);
    // The folder's mode is put right first, so the refusal that follows can only come from the
    // plain file. The temporary stream closes at the end of the statement, which puts the text on
    // disk before Listen runs.
    std::ofstream(qvp::SurveyProgramSocketPath()) << "keep me";
    qvp::THandBackListener listener;
    reason.clear();
    EXPECT_FALSE(listener.Listen(reason));
    EXPECT_NE(reason.find("not a socket"), std::string::npos) << reason;
    // A stale socket is replaced, but a file of another kind must survive with its content intact.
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
    // The link and the plain file set name against nature: "tool" leads to a terminal and is
    // taken, while a regular file called ttyUSB0 is not.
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
        // The reason must be filled exactly when the path is refused.
        EXPECT_EQ(reason.empty(), c.taken) << c.path << ": " << reason;
    }
}
