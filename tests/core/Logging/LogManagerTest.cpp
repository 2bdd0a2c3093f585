#include <sys/resource.h>

#include <csignal>
#include <ctime>
#include <filesystem>
#include <random>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "core/Logging/LogManager.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/ZipContents.h"

namespace fs = std::filesystem;

namespace {

std::string Today(const char* suffix)
{
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%y-%m-%d", &tm);
    return std::string(buf) + suffix;
}

}  // namespace

TEST(LogManager, InstanceIsOneObjectAcrossThreads)
{
    TLogManager* a = nullptr;
    TLogManager* b = nullptr;
    std::thread t1([&] { a = &TLogManager::Instance(); });
    std::thread t2([&] { b = &TLogManager::Instance(); });
    t1.join();
    t2.join();
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, &TLogManager::Instance());
}

TEST(LogManager, StartCreatesFoldersAndHeadersAndASecondRunAppends)
{
    TTempDir dir;
    const fs::path base = dir.Path() / "new" / "data";
    std::string name;
    for (int run = 0; run < 2; ++run) {
        TLogManager m;
        m.Start(base.string());
        name = m.ProgramFileName();
        m.SoftwareLog().Info("run", "MainPresenter/MainPresenter.cpp", 40);
    }
    const std::string header = name + "\r\n" + std::string(name.size(), '*') + "\r\n";
    for (const char* suffix : {"#Packets.txt", "#Communication.txt", "#Software.txt"}) {
        const fs::path f = base / "Logs" / Today(suffix);
        ASSERT_TRUE(fs::exists(f)) << f;
        const std::string text = ReadFileBytes(f);
        EXPECT_EQ(text.rfind("+\r\n" + header, 0), 0u) << suffix;
        EXPECT_NE(text.find("-+\r\n" + header), std::string::npos) << "second run appends after '-'";
    }
}

TEST(LogManager, ZipLogsPacksAndDeletesOnlyAfterTheArchiveIsWritten)
{
    TTempDir dir;
    TLogManager m;
    m.StartLogs(dir.Path().string(), false, false, false);  // names the folder, writes nothing
    const fs::path logs = dir.Path() / "Logs";
    WriteFileBytes(logs / "a#Software.txt", "software");
    WriteFileBytes(logs / "old.zip", "keep");
    WriteFileBytes(logs / "OLD.ZIP", "packed: the rule is case-sensitive");
    WriteFileBytes(logs / "sub" / "deep.txt", "subfolders are not packed");
    WriteFileBytes(logs / TLogFile::LockFileName, "");
    WriteFileBytes(dir.Path() / "ZD4KSurvey.log", "survey");
    WriteFileBytes(dir.Path() / "tool" / "ToolLog.txt", "tool log");

    const std::string archive = (dir.Path() / "out" / "ToolLog.zip").string();
    m.ZipLogs({(dir.Path() / "tool" / "ToolLog.txt").string()}, archive);

    EXPECT_EQ(ZipEntries(archive),
              (std::set<std::string>{"ToolLog.txt", "a#Software.txt", "OLD.ZIP", "ZD4KSurvey.log"}));
    EXPECT_EQ(ZipEntryText(archive, "ToolLog.txt"), "tool log");
    EXPECT_FALSE(fs::exists(logs / "a#Software.txt"));
    EXPECT_FALSE(fs::exists(logs / "OLD.ZIP"));
    EXPECT_FALSE(fs::exists(dir.Path() / "ZD4KSurvey.log"));
    EXPECT_FALSE(fs::exists(dir.Path() / "tool" / "ToolLog.txt"));
    EXPECT_TRUE(fs::exists(logs / "old.zip"));
    EXPECT_TRUE(fs::exists(logs / "sub" / "deep.txt"));
    EXPECT_TRUE(fs::exists(logs / TLogFile::LockFileName));
}

TEST(LogManager, ZipLogsFailureDeletesNothing)
{
    TTempDir dir;
    TLogManager m;
    m.StartLogs(dir.Path().string(), false, false, false);
    WriteFileBytes(dir.Path() / "Logs" / "a.txt", "keep me");
    // A listed file that does not exist makes the archive fail.
    const std::string archive = (dir.Path() / "x.zip").string();
    EXPECT_THROW(m.ZipLogs({(dir.Path() / "missing.txt").string()}, archive), std::runtime_error);
    EXPECT_EQ(ReadFileBytes(dir.Path() / "Logs" / "a.txt"), "keep me");
    // An archive that cannot be created: its folder is a file.
    WriteFileBytes(dir.Path() / "blocker", "");
    EXPECT_THROW(m.ZipLogs({}, (dir.Path() / "blocker" / "y.zip").string()), std::runtime_error);
    EXPECT_TRUE(fs::exists(dir.Path() / "Logs" / "a.txt"));
}

// The archive goes from memory to its file piece by piece: a write that
// fails part way (here the largest file the process may write is reached),
// or an archive that cannot be made, is told with the reason, and leaves
// neither a part of the archive nor a temporary behind, nor takes a log.
TEST(LogManager, ZipLogsFailingPartWayLeavesNothingBehindAndSaysWhy)
{
    TTempDir dir;
    TLogManager m;
    m.StartLogs(dir.Path().string(), false, false, false);
    // Bytes that do not compress: the archive is larger than the limit.
    std::mt19937 random(7);
    std::string noise(400'000, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    const fs::path log = dir.Path() / "Logs" / "a.txt";
    WriteFileBytes(log, noise);
    const fs::path out = dir.Path() / "out";
    fs::create_directories(out);
    const std::string archive = (out / "x.zip").string();

    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit limited = old;
    limited.rlim_cur = 150'000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    std::string said;
    try {
        m.ZipLogs({}, archive);
    } catch (const std::runtime_error& e) {
        said = e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(said, "Unable to write to " + archive + ": File too large.");
    EXPECT_TRUE(fs::is_empty(out));
    EXPECT_EQ(ReadFileBytes(log), noise);

    // A listed file gone before the archive is closed: the archive cannot be made.
    said.clear();
    try {
        m.ZipLogs({(dir.Path() / "missing.txt").string()}, archive);
    } catch (const std::runtime_error& e) {
        said = e.what();
    }
    EXPECT_EQ(said.rfind("Cannot write the archive in memory: ", 0), 0u) << said;
    EXPECT_TRUE(fs::is_empty(out));
    EXPECT_EQ(ReadFileBytes(log), noise);
}

TEST(LogManager, ZipLogsWithNothingToPackStillWritesAnArchive)
{
    TTempDir dir;
    TLogManager m;
    m.StartLogs(dir.Path().string(), false, false, false);
    const std::string archive = (dir.Path() / "Logs" / "empty.zip").string();
    m.ZipLogs({}, archive);
    ASSERT_TRUE(fs::exists(archive));
    EXPECT_TRUE(ZipEntries(archive).empty());
}

TEST(LogManager, ZipLogsSetsRunningLogsAsideWithoutLosingALine)
{
    TTempDir dir;
    TLogManager m;
    m.StartLogs(dir.Path().string(), true, false, false);
    const std::string live = m.SoftwareLog().GetFileName();
    constexpr int Count = 3000;
    std::thread writer([&] {
        for (int i = 0; i < Count; ++i) {
            // Below the queue's overflow limit, so that no entry is dropped on purpose.
            while (m.SoftwareLog().QueuedCount() > TLogFile::QueueLimit / 2) std::this_thread::yield();
            m.SoftwareLog().Info("entry " + std::to_string(i) + ";", "test", 1);
        }
    });
    const std::string first = (dir.Path() / "one.zip").string();
    const std::string second = (dir.Path() / "two.zip").string();
    m.ZipLogs({}, first);
    m.ZipLogs({}, second);
    writer.join();
    m.StopLogs();

    const std::string name = fs::path(live).filename().string();
    std::string all;
    for (const auto& archive : {first, second})
        if (ZipEntries(archive).count(name)) all += ZipEntryText(archive, name);
    EXPECT_TRUE(ZipEntries(first).count(name)) << "the running log is packed";
    all += ReadFileBytes(live);
    // Each entry once, whole and in order, across the archives and the fresh file.
    std::size_t at = 0;
    int dropped = 0;
    for (int i = 0; i < Count; ++i) {
        const std::size_t found = all.find("entry " + std::to_string(i) + ";", at);
        if (found == std::string::npos) {
            ++dropped;
            continue;
        }
        at = found;
    }
    EXPECT_EQ(dropped, 0);
    EXPECT_FALSE(fs::exists(live + ".sweep"));
}

// An archive that is not written (once, or twice running) leaves the running
// logs' lines set aside where the next archive takes them: the next one
// written holds every line, the earliest under the log's own name, and
// nothing stays set aside.
TEST(LogManager, ZipLogsThatFailsLeavesEveryLineForTheNextArchive)
{
    for (const int failures : {1, 2}) {
        SCOPED_TRACE(failures);
        TTempDir dir;
        TLogManager m;
        m.StartLogs(dir.Path().string(), true, false, false);
        const std::string live = m.SoftwareLog().GetFileName();
        const std::string name = fs::path(live).filename().string();
        WriteFileBytes(dir.Path() / "blocker", "");
        for (int i = 0; i < failures; ++i) {
            const std::string line = "before failure " + std::to_string(i) + ";";
            m.SoftwareLog().Info(line, "test", 1);
            // On the disk before the archive sets the file aside.
            ASSERT_TRUE(WaitUntil([&] { return ReadFileBytes(live).find(line) != std::string::npos; }));
            EXPECT_THROW(m.ZipLogs({}, (dir.Path() / "blocker" / "y.zip").string()), std::runtime_error);
        }
        m.SoftwareLog().Info("after the failures;", "test", 1);
        ASSERT_TRUE(WaitUntil([&] { return ReadFileBytes(live).find("after the failures;") != std::string::npos; }));
        const std::string archive = (dir.Path() / "good.zip").string();
        m.ZipLogs({}, archive);
        m.StopLogs();

        // The log's files in the order of their lines: its own name, then "(2)", "(3)".
        std::string all = ZipEntryText(archive, name);
        const std::set<std::string> entries = ZipEntries(archive);
        for (int n = 2; n <= failures + 1; ++n) {
            const std::string next =
                fs::path(live).stem().string() + "(" + std::to_string(n) + ")" + fs::path(live).extension().string();
            EXPECT_TRUE(entries.count(next)) << next;
            all += ZipEntryText(archive, next);
        }
        std::size_t at = 0;
        for (int i = 0; i < failures; ++i) {
            const std::string line = "before failure " + std::to_string(i) + ";";
            const std::size_t found = all.find(line, at);
            ASSERT_NE(found, std::string::npos) << line;
            at = found;
        }
        EXPECT_NE(all.find("after the failures;", at), std::string::npos);
        EXPECT_NE(ZipEntryText(archive, name).find("before failure 0;"), std::string::npos)
            << "the earliest lines keep the log's own name";
        for (const auto& f : fs::directory_iterator(dir.Path() / "Logs"))
            EXPECT_EQ(f.path().filename().string().find(".sweep"), std::string::npos) << f.path();
    }
}

// A program killed after it set its logs aside and before the archive was
// written leaves the set-aside files: the next program's archive packs them
// before its own set-aside file, which takes a name of its own.
TEST(LogManager, ZipLogsPacksTheFilesAKilledArchiveSetAside)
{
    TTempDir dir;
    TLogManager m;
    m.StartLogs(dir.Path().string(), true, false, false);
    const std::string live = m.SoftwareLog().GetFileName();
    const std::string name = fs::path(live).filename().string();
    WriteFileBytes(live + ".sweep", "killed run's lines\r\n");
    WriteFileBytes(dir.Path() / "Logs" / "25-01-02#Packets.txt.sweep", "an older day's packets\r\n");
    m.SoftwareLog().Info("this run;", "test", 1);
    ASSERT_TRUE(WaitUntil([&] { return ReadFileBytes(live).find("this run;") != std::string::npos; }));

    const std::string archive = (dir.Path() / "next.zip").string();
    m.ZipLogs({}, archive);
    m.StopLogs();

    const std::string again = fs::path(live).stem().string() + "(2)" + fs::path(live).extension().string();
    EXPECT_EQ(ZipEntries(archive), (std::set<std::string>{name, again, "25-01-02#Packets.txt"}));
    EXPECT_EQ(ZipEntryText(archive, name), "killed run's lines\r\n");
    EXPECT_NE(ZipEntryText(archive, again).find("this run;"), std::string::npos);
    EXPECT_EQ(ZipEntryText(archive, "25-01-02#Packets.txt"), "an older day's packets\r\n");
    EXPECT_FALSE(fs::exists(live + ".sweep"));
    EXPECT_FALSE(fs::exists(live + ".sweep(2)"));
}
