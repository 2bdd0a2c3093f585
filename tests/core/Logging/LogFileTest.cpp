#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <filesystem>
#include <functional>
#include <mutex>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/Logging/LogFile.h"
#include "core/Logging/LogManager.h"
#include "tests/support/GatedClock.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitUntil.h"

namespace fs = std::filesystem;

namespace {

// The 22-character time prefix "yy/mm/dd hh:nn:ss.mmm#" of each line, removed.
std::string StripPrefixes(const std::string& text)
{
    static const std::regex prefix(R"((^|\n)\d\d/\d\d/\d\d \d\d:\d\d:\d\d\.\d\d\d#)");
    return std::regex_replace(text, prefix, "$1");
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t p; (p = text.find("\r\n", start)) != std::string::npos; start = p + 2)
        out.push_back(text.substr(start, p - start));
    out.push_back(text.substr(start));
    return out;
}

// "stem.txt" and "stem(1).txt" on: the names of a log's files, oldest first.
fs::path LogFileNumbered(const fs::path& folder, const std::string& stem, unsigned n)
{
    return folder / (n == 0 ? stem + ".txt" : stem + "(" + std::to_string(n) + ").txt");
}

// The folder as a long job leaves it: every file the log may take is one
// byte past the limit, each beginning "old file n", the plain name the
// oldest; and the log opened on it.
struct TFullLogFolder {
    static constexpr std::uint64_t Limit = 100;
    TTempDir dir;
    TLogFile log;
    fs::path Name(unsigned n) const { return LogFileNumbered(dir.Path(), "f", n); }
    TFullLogFolder()
    {
        for (unsigned n = 0; n < TLogFile::MaxFiles; ++n) {
            const std::string text = "old file " + std::to_string(n) + "\r\n";
            WriteFileBytes(Name(n), text + std::string(Limit + 1 - text.size(), '.'));
        }
        log.SetSizeLimit(Limit);
        log.Open(Name(0).string());
    }
};

}  // namespace

TEST(LogFileLine, RendersTheColumnsOfNormalTrafficAndRawLines)
{
    auto normal = TLogFileLine::Normal("  hello \r\n", "Connections/ConnectionState.cpp", LogInformation, 7);
    normal.Milliseconds = 7;
    const std::string n = normal.Format();
    ASSERT_TRUE(std::regex_match(n.substr(0, 22), std::regex(R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d\.007#)"))) << n;
    EXPECT_EQ(n.substr(22), "(00007)ConnectionState" + std::string(52 - 22 - 22, ' ') + ":Info:hello\r\n");

    auto traffic = TLogFileLine::Traffic("41 42", "TD2XXConn::iRxInput");
    const std::string t = traffic.Format();
    EXPECT_EQ(t.substr(22), "D2XXConn::iRxInput" + std::string(52 - 22 - 18, ' ') + "41 42\r\n");

    EXPECT_EQ(TLogFileLine::Raw("\t raw text \r\n").Format(), "raw text\r\n");
}

TEST(LogFileLine, LineFieldAndFileNameTable)
{
    struct Case {
        const char* source;
        int line;
        const char* want;  // from column 23 up to the tag
    } const cases[] = {
        {"a.cpp", 7, "(00007)a                      :Erro:"},
        {"LogFile", 279, "(00279)LogFile                :Erro:"},
        {"x\\y\\Win.pas", 1234, "(01234)Win                    :Erro:"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ.cpp", 99999, "(99999)ABCDEFGHIJKLMNOPQRSTU  :Erro:"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ.cpp", 123456, "(123456)ABCDEFGHIJKLMNOPQRSTU  :Erro:"},
    };
    for (const auto& c : cases) {
        const std::string s = TLogFileLine::Normal("m", c.source, LogError, c.line).Format();
        EXPECT_EQ(s.substr(22), std::string(c.want) + "m\r\n") << c.source;
    }
    EXPECT_EQ(TLogFileLine::LevelTag(5), ":All!:");
    EXPECT_EQ(TLogFileLine::LevelTag(9), ":");
}

// A record is one line, whatever its text: a message of several lines (a
// refused save names its file on a line of its own) keeps its parts on the
// line, so a search for the record finds all of it.
TEST(LogFileLine, LineBreaksInsideARecordTable)
{
    struct Case {
        const char* text;
        const char* want;  // the message part of the line
    } const cases[] = {
        {"Survey Data Not Saved: This survey file is being written by another running program, host 12:\n\n"
         "/data/a.qvd\n\nIt was not saved.",
         "Survey Data Not Saved: This survey file is being written by another running program, host 12: / "
         "/data/a.qvd / It was not saved."},
        {"first\r\nsecond", "first / second"},
        {"first\rsecond\nthird", "first / second / third"},
        {"first  \r\n\t  second", "first / second"},
        {"\r\n only the ends \r\n", "only the ends"},
        {"tab\tinside", "tab\tinside"},
    };
    for (const auto& c : cases) {
        const std::string normal = TLogFileLine::Normal(c.text, "a.cpp", LogError, 7).Format();
        EXPECT_EQ(normal.substr(22), std::string("(00007)a                      :Erro:") + c.want + "\r\n") << c.text;
        EXPECT_EQ(TLogFileLine::Raw(c.text).Format(), std::string(c.want) + "\r\n") << c.text;
        const std::string traffic = TLogFileLine::Traffic(c.text, "TX::m").Format();
        EXPECT_EQ(traffic.substr(52), std::string(c.want) + "\r\n") << c.text;
    }
}

TEST(LogFile, GoldenSoftwareLog)
{
    TTempDir dir;
    std::string program;
    {
        TLogManager m;
        m.Start(dir.Path().string());
        program = m.ProgramFileName();
        TLogFile& log = m.SoftwareLog();
        log.Info("  Connected \r\n", "Connections/ConnectionState.cpp", 7);
        log.Traffic("Tx: 56", "TSerialConn::bTxChar");
        log.SetLevel(3);
        log.Verbose("now visible", "Tool/ToolThread.cpp", 12);
    }
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char date[16];
    std::strftime(date, sizeof date, "%y-%m-%d", &tm);
    const fs::path path = dir.Path() / "Logs" / (std::string(date) + "#Software.txt");
    const std::string got = StripPrefixes(ReadFileBytes(path));
    const std::string want =
        "+\r\n" +
        program + "\r\n" +
        std::string(program.size(), '*') + "\r\n"
        "(00007)ConnectionState" + std::string(8, ' ') + ":Info:Connected\r\n"
        "SerialConn::bTxChar" + std::string(11, ' ') + "Tx: 56\r\n"
        "(00279)LogFile" + std::string(16, ' ') + ":Warn:Log Level Changed: :Verb:\r\n"
        "(00012)ToolThread" + std::string(13, ' ') + ":Verb:now visible\r\n"
        "-";
    EXPECT_EQ(got, want);
}

TEST(LogFile, LevelFilteringTable)
{
    struct Case {
        std::uint16_t level;
        const char* want;  // which of E W I V D A R T appear
    } const cases[] = {
        {0, "ERT"}, {1, "EWRT"}, {2, "EWIRT"}, {3, "EWIVRT"}, {5, "EWIVDART"}, {6, "EWIVDART"},
    };
    for (const auto& c : cases) {
        TTempDir dir;
        TLogFile log;
        // Set the level before the file exists; its warning is not what we test.
        log.SetLevel(c.level);
        log.Open(dir / "l.txt");
        log.Error("E", "f", 1);
        log.Warn("W", "f", 1);
        log.Info("I", "f", 1);
        log.Verbose("V", "f", 1);
        log.Debug("D", "f", 1);
        log.All("A", "f", 1);
        log.Raw("R");
        log.Traffic("T", "XM");
        log.Stop();
        std::string seen;
        for (const auto& line : Lines(StripPrefixes(ReadFileBytes(dir / "l.txt")))) {
            if (line == "+" || line == "-" || line.find("Log Level") != std::string::npos) continue;
            seen += line.back();
        }
        EXPECT_EQ(seen, c.want) << "level " << c.level;
    }
}

TEST(LogFile, SetLevelWarnsThroughTheOldLevelAndIgnoresSevenAndAbove)
{
    TTempDir dir;
    TLogFile log;
    log.SetLevel(0);  // from 2: the warning is queued
    log.SetLevel(2);  // from 0: filtered out, but the level changes
    log.SetLevel(7);  // ignored
    EXPECT_EQ(log.GetLevel(), 2);
    EXPECT_EQ(log.GetLevelIndex(), 1);
    log.Open(dir / "l.txt");
    log.Stop();
    const std::string text = StripPrefixes(ReadFileBytes(dir / "l.txt"));
    EXPECT_NE(text.find(":Warn:Log Level Changed: :Erro:"), std::string::npos);
    EXPECT_EQ(text.find("Log Level Changed: :Info:"), std::string::npos);
}

TEST(LogFile, EmptyTextWritesNothingAndBlanksWriteAnEmptyMessage)
{
    TTempDir dir;
    TLogFile log;
    log.Open(dir / "l.txt");
    log.Info("", "f.cpp", 1);
    log.Info("   ", "f.cpp", 2);
    log.Raw("");
    log.Stop();
    const auto lines = Lines(StripPrefixes(ReadFileBytes(dir / "l.txt")));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "(00002)f" + std::string(22, ' ') + ":Info:");
}

TEST(LogFile, RollsOverOnlyPastTheSizeLimit)
{
    TTempDir dir;
    const fs::path base = dir.Path() / "r.txt";
    const fs::path one = dir.Path() / "r(1).txt";
    const fs::path two = dir.Path() / "r(2).txt";
    {
        // Exactly at the limit: still takes the "+" line, which carries it past.
        WriteFileBytes(base, "");
        fs::resize_file(base, TLogFile::DefaultSizeLimit);
        TLogFile log;
        log.Open(base.string());
        log.Raw("next");
        log.Stop();
        EXPECT_EQ(fs::file_size(base), TLogFile::DefaultSizeLimit + 3);
        EXPECT_EQ(ReadFileBytes(one), "next\r\n-");
    }
    {
        // The base is past the limit and "(1)" is full too: the lines go to "(2)".
        WriteFileBytes(one, "");
        fs::resize_file(one, TLogFile::DefaultSizeLimit + 1);
        TLogFile log;
        log.Open(base.string());
        log.Raw("moved");
        log.Stop();
        EXPECT_EQ(ReadFileBytes(two), "+\r\nmoved\r\n-");
        EXPECT_EQ(log.GetFileName(), two.string());
    }
}

TEST(LogFile, WithEveryFileFullTheOldestGoesAndTheNewestLinesAreWritten)
{
    TFullLogFolder full;
    const auto name = [&full](unsigned n) { return full.Name(n); };
    constexpr std::uint64_t Limit = TFullLogFolder::Limit;
    TLogFile& log = full.log;
    const fs::path& folder = full.dir.Path();
    log.Raw("first new line");
    // A flood of four times what the files hold: still ten files, the newest line last.
    const std::size_t lines = 4 * TLogFile::MaxFiles * Limit / 20;
    for (std::size_t i = 0; i < lines; ++i) log.Raw("flooding line " + std::to_string(1000 + i));
    log.Raw("newest line");
    log.Stop();

    std::vector<std::string> names;
    std::uintmax_t total = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename() == TLogFile::LockFileName) continue;
        names.push_back(entry.path().filename().string());
        total += entry.file_size();
    }
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected;
    for (unsigned n = 0; n < TLogFile::MaxFiles; ++n) expected.push_back(name(n).filename().string());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    // Each file stops one line past the limit.
    EXPECT_LE(total, TLogFile::MaxFiles * (Limit + 21));
    std::string all;
    for (unsigned n = 0; n < TLogFile::MaxFiles; ++n) all += ReadFileBytes(name(n));
    // The old files went first, oldest first, and so did the flood's first lines.
    EXPECT_EQ(all.find("old file"), std::string::npos);
    EXPECT_EQ(all.find("first new line"), std::string::npos);
    const auto lastLines = Lines(ReadFileBytes(name(TLogFile::MaxFiles - 1)));
    ASSERT_GE(lastLines.size(), 2u);
    EXPECT_EQ(lastLines[lastLines.size() - 2], "newest line");
    EXPECT_EQ(lastLines.back(), "-");
    // The files keep the order of their lines: the plain name holds the oldest.
    const auto firstFlood = [&](unsigned n) {
        const std::string text = ReadFileBytes(name(n));
        const std::size_t at = text.find("flooding line ");
        return at == std::string::npos ? 0 : std::stoi(text.substr(at + 14, 4));
    };
    for (unsigned n = 1; n + 1 < TLogFile::MaxFiles; ++n) EXPECT_LT(firstFlood(n - 1), firstFlood(n)) << n;
}

TEST(LogFile, WhenEveryFileIsFullTheFirstLineAfterTheOpenGoesToAFreshLastFile)
{
    TFullLogFolder full;
    const auto name = [&full](unsigned n) { return full.Name(n); };
    full.log.Raw("the newest line");
    full.log.Stop();
    // "old file 0" went; each other file moved down a number; the last is fresh.
    for (unsigned n = 0; n + 1 < TLogFile::MaxFiles; ++n)
        EXPECT_EQ(ReadFileBytes(name(n)).rfind("old file " + std::to_string(n + 1) + "\r\n", 0), 0u) << n;
    EXPECT_EQ(ReadFileBytes(name(TLogFile::MaxFiles - 1)), "+\r\nthe newest line\r\n-");
}

TEST(LogFile, QueueOverflowDropsAllAndSaysHowMany)
{
    // Queued before the writer starts, so the count is deterministic.
    for (int total : {1001, 1002}) {
        TTempDir dir;
        TLogFile log;
        for (int i = 0; i < total; ++i) log.Raw("line " + std::to_string(i));
        log.Open(dir / "q.txt");
        log.Stop();
        const std::string text = ReadFileBytes(dir / "q.txt");
        const auto lines = Lines(text);
        if (total == 1001) {
            // 1000 remain after the first write: none dropped.
            EXPECT_EQ(lines.size(), 1003u);  // "+", 1001 lines, "-"
            EXPECT_EQ(text.find("Lines Dropped"), std::string::npos);
        } else {
            ASSERT_EQ(lines.size(), 4u);  // "+", line 0, the notice, "-"
            EXPECT_EQ(lines[1], "line 0");
            EXPECT_NE(lines[2].find(":Warn:Log Queue Overflow: 1001 Lines Dropped"), std::string::npos);
        }
    }
}

// A log nobody opens keeps what is logged to it until it is discarded; what
// is logged afterwards still reaches the file once it is opened.
TEST(LogFile, DiscardedRecordsAreGoneAndLaterOnesStillWritten)
{
    TTempDir dir;
    TLogFile log;
    log.Error("discarded error", "a.cpp", 1);
    log.Raw("discarded raw");
    EXPECT_EQ(log.QueuedCount(), 2u);
    log.DiscardQueued();
    EXPECT_EQ(log.QueuedCount(), 0u);
    log.Raw("kept");
    log.Open(dir / "d.txt");
    log.Stop();
    EXPECT_EQ(Lines(ReadFileBytes(dir / "d.txt")), (std::vector<std::string>{"+", "kept", "-"}));
}

TEST(LogFile, TwoThreadsLoseNoLine)
{
    TTempDir dir;
    TLogFile log;
    log.Open(dir / "t.txt");
    constexpr int kPerThread = 10000;
    auto producer = [&log](char tag) {
        for (int i = 0; i < kPerThread; ++i) {
            log.Raw(std::string(1, tag) + std::to_string(i));
            // Stay under the overflow rule: a burst beyond 1000 queued lines is dropped by design.
            while (log.QueuedCount() > 500) std::this_thread::yield();
        }
    };
    std::thread a(producer, 'a');
    std::thread b(producer, 'b');
    a.join();
    b.join();
    log.Stop();
    int nextA = 0;
    int nextB = 0;
    for (const auto& line : Lines(ReadFileBytes(dir / "t.txt"))) {
        if (line.empty() || line == "+" || line == "-") continue;
        int& next = line[0] == 'a' ? nextA : nextB;
        ASSERT_EQ(line.substr(1), std::to_string(next)) << "lines of one thread out of order or lost";
        ++next;
    }
    EXPECT_EQ(nextA, kPerThread);
    EXPECT_EQ(nextB, kPerThread);
}

TEST(LogFile, RecordsQueuedAtStopStillReachTheFile)
{
    TTempDir dir;
    TLogFile log;
    log.Open(dir / "s.txt");
    for (int i = 0; i < 200; ++i) log.Raw("r" + std::to_string(i));
    log.Raw(" ===== PROGRAM FINISHED =====");
    log.Stop();
    const std::string text = ReadFileBytes(dir / "s.txt");
    EXPECT_NE(text.find("r199\r\n===== PROGRAM FINISHED =====\r\n-"), std::string::npos);
}

// A slow write (a full folder rotated at every line, a busy disk) makes the
// stop no shorter: every record queued when it is asked reaches the file.
TEST(LogFile, EveryRecordQueuedAtTheStopReachesTheFileHoweverLongTheWritesTake)
{
    TFullLogFolder full;
    // Fewer than the files, so none of them is rotated away.
    constexpr int Records = 8;
    // Each line fills a file, so each next one rotates; each rotation takes
    // a quarter of a second, the seven together longer than a second.
    std::atomic<bool> slow{false};
    full.log.SetWriteStepHook([&slow](TLogFile::EWriteStep step) {
        if (step == TLogFile::EWriteStep::Rotating && slow) std::this_thread::sleep_for(std::chrono::milliseconds(250));
    });
    slow = true;
    const std::string filler(TFullLogFolder::Limit, '.');
    for (int k = 0; k < Records; ++k) full.log.Raw("record " + std::to_string(k) + " " + filler);
    full.log.Stop();
    std::string all;
    for (unsigned n = 0; n < TLogFile::MaxFiles; ++n) all += ReadFileBytes(full.Name(n));
    for (int k = 0; k < Records; ++k) EXPECT_NE(all.find("record " + std::to_string(k) + " "), std::string::npos) << k;
    EXPECT_EQ(all.back(), '-');
}

// The writer keeps the file it writes open between lines: a file removed or
// moved under it (by hand, by the archive), its folder or the folder's lock
// file removed, the next line still goes to the log's own name.
TEST(LogFile, TheNextLineGoesToTheLogsNameWhateverWasDoneToItsFileBetweenLines)
{
    struct Case {
        const char* name;
        std::function<void(const fs::path& file, const fs::path& moved)> change;
        const char* inFile;       // what the log's name holds afterwards
        const char* leftInMoved;  // what the moved file holds afterwards; null: none is moved
    } const cases[] = {
        {"the file removed", [](const fs::path& file, const fs::path&) { fs::remove(file); }, "after\r\n-", nullptr},
        {"the file moved", [](const fs::path& file, const fs::path& moved) { fs::rename(file, moved); }, "after\r\n-",
         "+\r\nbefore\r\n"},
        {"the folder removed", [](const fs::path& file, const fs::path&) { fs::remove_all(file.parent_path()); },
         "after\r\n-", nullptr},
        {"the lock file removed",
         [](const fs::path& file, const fs::path&) { fs::remove(file.parent_path() / TLogFile::LockFileName); },
         "+\r\nbefore\r\nafter\r\n-", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TTempDir dir;
        const fs::path file = dir.Path() / "logs" / "n.txt";
        const fs::path moved = dir.Path() / "moved.txt";
        TLogFile log;
        log.Open(file.string());
        log.Raw("before");
        ASSERT_TRUE(WaitUntil([&] { return log.QueuedCount() == 0; }));
        c.change(file, moved);
        log.Raw("after");
        log.Stop();
        EXPECT_EQ(ReadFileBytes(file), c.inFile);
        if (c.leftInMoved) {
            EXPECT_EQ(ReadFileBytes(moved), c.leftInMoved);
        }
        EXPECT_TRUE(fs::exists(file.parent_path() / TLogFile::LockFileName));
    }
}

TEST(LogFile, ResumeLoggingWritesItsMarkerOnlyWhenSuspended)
{
    TTempDir dir;
    TLogFile log;
    log.Open(dir / "s.txt");
    log.ResumeLogging();
    log.DisableLogging();
    log.Raw("dropped while suspended");
    while (log.QueuedCount() > 0) std::this_thread::yield();
    log.ResumeLogging();
    log.Raw("after");
    log.Stop();
    const std::string text = ReadFileBytes(dir / "s.txt");
    EXPECT_EQ(text.find("dropped"), std::string::npos);
    EXPECT_EQ(text, "+\r\n====== LOGGING DISABLED ======\r\n====== LOGGING  ENABLED ======\r\nafter\r\n-");
    EXPECT_EQ(log.GetFolder(), dir.Path().string());
}

namespace {

constexpr std::uint64_t RotationLimit = 100;

// A file of the log as an earlier run left it: its tag line, dots up to
// `size` and that run's "-".
void WriteOldLogFile(const fs::path& path, unsigned n, std::uint64_t size)
{
    const std::string tag = "old file " + std::to_string(n) + "\r\n";
    WriteFileBytes(path, tag + std::string(size - tag.size() - 1, '.') + "-");
}

// What the log's files hold, in the order of their numbers, as a list of
// keys: "old file n" is n, the session's "+" 100, "new line k" 1000 + k.
std::vector<int> LogKeysInFileOrder(const fs::path& folder, const std::string& stem)
{
    static const std::regex key(R"(old file (\d+)|\+\r\n|new line (\d+))");
    std::vector<int> keys;
    for (unsigned n = 0; n < TLogFile::MaxFiles; ++n) {
        const std::string text = ReadFileBytes(LogFileNumbered(folder, stem, n));
        for (std::sregex_iterator it(text.begin(), text.end(), key), end; it != end; ++it) {
            const std::smatch& m = *it;
            keys.push_back(m[1].matched ? std::stoi(m[1]) : m[2].matched ? 1000 + std::stoi(m[2]) : 100);
        }
    }
    return keys;
}

}  // namespace

// Whatever an earlier run, the archive or the operator left in the folder,
// the lowest number holds the oldest lines, only the oldest go, and the log
// keeps to its number of files and their size.
TEST(LogFile, RotationKeepsTheOrderAndTheBoundWhateverTheFolderHolds)
{
    struct Case {
        const char* name;
        const char* files;  // per number: 'O' one byte past the limit, 'E' exactly at it, '-' missing
        int oldestKept;     // the key of the oldest lines still there afterwards
    } const cases[] = {
        {"every file full", "OOOOOOOOOO", 3},
        {"a gap in the middle", "OOOO-OOOOO", 2},
        {"the plain name missing", "-OOOOOOOOO", 3},
        {"gaps below the newest file", "OO--O-----", 0},
        {"ten files exactly at the limit", "EEEEEEEEEE", 3},
    };
    // Names that are not the log's: the log neither writes, moves nor counts them.
    const std::vector<std::string> foreign = {"f(10).txt", "f(01).txt", "f(x).txt",
                                              "f.log",     "g(1).txt",  "f(1).txt.bak"};
    constexpr int NewLines = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TTempDir dir;
        std::vector<int> written;
        for (unsigned n = 0; n < TLogFile::MaxFiles; ++n) {
            if (c.files[n] == '-') continue;
            WriteOldLogFile(LogFileNumbered(dir.Path(), "f", n), n,
                            c.files[n] == 'O' ? RotationLimit + 1 : RotationLimit);
            written.push_back(static_cast<int>(n));
        }
        for (const auto& name : foreign) WriteFileBytes(dir.Path() / name, "foreign " + name);
        {
            TLogFile log;
            log.SetSizeLimit(RotationLimit);
            log.Open(LogFileNumbered(dir.Path(), "f", 0).string());
            for (int k = 0; k < NewLines; ++k) log.Raw("new line " + std::to_string(k));
            log.Stop();
        }
        written.push_back(100);
        for (int k = 0; k < NewLines; ++k) written.push_back(1000 + k);

        const std::vector<int> kept = LogKeysInFileOrder(dir.Path(), "f");
        ASSERT_FALSE(kept.empty());
        EXPECT_EQ(kept.front(), c.oldestKept);
        // What is left is the newest part of what was written, in order.
        const auto from = std::find(written.begin(), written.end(), kept.front());
        EXPECT_EQ(kept, std::vector<int>(from, written.end()));
        unsigned files = 0;
        for (unsigned n = 0; n < TLogFile::MaxFiles; ++n) {
            const fs::path p = LogFileNumbered(dir.Path(), "f", n);
            if (!fs::exists(p)) continue;
            ++files;
            // Past the limit by the one line that crossed it at most.
            EXPECT_LE(fs::file_size(p), RotationLimit + 15) << p;
        }
        EXPECT_LE(files, TLogFile::MaxFiles);
        for (const auto& name : foreign) EXPECT_EQ(ReadFileBytes(dir.Path() / name), "foreign " + name);
    }
}

namespace {

// Holds each of two writers inside its write until the test lets it go, and
// tells which step each has reached.
struct TTwoWriterGate {
    std::mutex m;
    std::condition_variable cv;
    bool reached[2][2] = {};
    bool released[2] = {};

    std::function<void(TLogFile::EWriteStep)> Hook(int writer)
    {
        return [this, writer](TLogFile::EWriteStep step) {
            std::unique_lock<std::mutex> lock(m);
            reached[writer][static_cast<int>(step)] = true;
            cv.notify_all();
            if (step == TLogFile::EWriteStep::Rotating) cv.wait(lock, [this, writer] { return released[writer]; });
        };
    }
    bool Reached(int writer, TLogFile::EWriteStep step)
    {
        std::lock_guard<std::mutex> lock(m);
        return reached[writer][static_cast<int>(step)];
    }
    void Release(int writer)
    {
        std::lock_guard<std::mutex> lock(m);
        released[writer] = true;
        cv.notify_all();
    }
};

}  // namespace

// The survey program and the modem utility (or two instances) write the same
// day's log: both find the last file full at once, and still one file goes.
TEST(LogFile, TwoWritersFindingTheLastFileFullDropOneFile)
{
    TTempDir dir;
    const auto name = [&dir](unsigned n) { return LogFileNumbered(dir.Path(), "f", n); };
    for (unsigned n = 0; n + 1 < TLogFile::MaxFiles; ++n) WriteOldLogFile(name(n), n, RotationLimit + 1);
    // The two "+" lines of the opens carry the last file one byte past the limit.
    WriteOldLogFile(name(TLogFile::MaxFiles - 1), TLogFile::MaxFiles - 1, RotationLimit - 5);

    TTwoWriterGate gate;
    // The second writer's wait for the folder stays at its first look until
    // the first has written: no time passes for it, however slow the machine.
    TGatedClock clock;
    qvp::TClockOverride useClock{clock};
    clock.HoldNextSleeper();
    TLogFile first;
    TLogFile second;
    struct TLetGo {
        TTwoWriterGate& gate;
        TGatedClock& clock;
        ~TLetGo()  // a failed assertion still lets the writers end
        {
            gate.Release(0);
            clock.Release();
            gate.Release(1);
        }
    } letGo{gate, clock};
    for (TLogFile* log : {&first, &second}) {
        log->SetSizeLimit(RotationLimit);
        log->Open(name(0).string());
    }
    ASSERT_GT(fs::file_size(name(TLogFile::MaxFiles - 1)), RotationLimit);
    first.SetWriteStepHook(gate.Hook(0));
    second.SetWriteStepHook(gate.Hook(1));

    first.Raw("line of the first");
    ASSERT_TRUE(WaitUntil([&] { return gate.Reached(0, TLogFile::EWriteStep::Rotating); }));
    second.Raw("line of the second");
    // The second either waits for the first or has found the last file full too.
    ASSERT_TRUE(WaitUntil([&] {
        return gate.Reached(1, TLogFile::EWriteStep::WaitingForFolder) ||
               gate.Reached(1, TLogFile::EWriteStep::Rotating);
    }));
    // The first rotates and writes its line; only then does the second go on.
    gate.Release(0);
    ASSERT_TRUE(WaitUntil([&] { return first.QueuedCount() == 0; }));
    clock.Release();
    gate.Release(1);
    first.Stop();
    second.Stop();

    unsigned files = 0;
    std::string all;
    for (const auto& entry : fs::directory_iterator(dir.Path())) {
        if (entry.path().filename().string().rfind("f", 0) != 0) continue;
        ++files;
        all += ReadFileBytes(entry.path());
    }
    EXPECT_EQ(files, TLogFile::MaxFiles) << all;
    EXPECT_EQ(all.find("old file 0\r\n"), std::string::npos);
    for (unsigned n = 1; n < TLogFile::MaxFiles; ++n)
        EXPECT_NE(all.find("old file " + std::to_string(n) + "\r\n"), std::string::npos) << n;
    EXPECT_NE(all.find("line of the first\r\n"), std::string::npos);
    EXPECT_NE(all.find("line of the second\r\n"), std::string::npos);
    EXPECT_EQ(LogKeysInFileOrder(dir.Path(), "f").front(), 1);
}

// A program stopped or hung while it holds the folder's lock (stopped in a
// debugger, frozen) holds this one's start, its markers written from a tool
// thread and its exit for one bounded wait, then its lines go on unlocked
// and none is lost.
TEST(LogFile, AWriterThatNeverLetsTheFolderGoDelaysTheLogByTheBoundOnly)
{
    TTempDir dir;
    const fs::path path = LogFileNumbered(dir.Path(), "f", 0);
    const int held = ::open((dir.Path() / TLogFile::LockFileName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    qvp::TManualClock clock;
    qvp::TClockOverride useClock{clock};
    const std::uint64_t start = clock.TickMs();

    std::atomic<bool> done{false};
    std::thread program([&] {
        TLogFile log;
        log.Open(path.string());
        log.DisableLogging();
        log.ResumeLogging();
        log.Raw("line");
        log.Stop();
        done = true;
    });
    const bool ended = WaitUntil([&] { return done.load(); });
    ::close(held);  // lets a writer that waits without a bound end
    program.join();
    EXPECT_TRUE(ended);
    // One wait of the bound: the later lines did not wait again.
    EXPECT_LT(clock.TickMs() - start, 2 * TLogFile::FolderWaitMs);
    EXPECT_EQ(ReadFileBytes(path),
              "+\r\n====== LOGGING DISABLED ======\r\n====== LOGGING  ENABLED ======\r\nline\r\n-");
}

TEST(LogFile, AsideNamesAreReadBackAndNearMissesAreNot)
{
    EXPECT_EQ(TLogFile::AsideName("/l/a.txt", 1), "/l/a.txt.sweep");
    EXPECT_EQ(TLogFile::AsideName("/l/a.txt", 2), "/l/a.txt.sweep(2)");
    struct TCase {
        const char* name;
        bool is;
        const char* log;
        unsigned n;
    };
    for (const TCase& c : {TCase{"a.txt.sweep", true, "a.txt", 1}, TCase{"a.txt.sweep(2)", true, "a.txt", 2},
                           TCase{"a.txt.sweep(999)", true, "a.txt", 999}, TCase{".sweep", false, "", 0},
                           TCase{"a.txt.sweep(1)", false, "", 0}, TCase{"a.txt.sweep(02)", false, "", 0},
                           TCase{"a.txt.sweep()", false, "", 0}, TCase{"a.txt.sweep(x)", false, "", 0},
                           TCase{"a.txt.sweeping", false, "", 0}, TCase{"a.txt.sweep(2", false, "", 0}}) {
        SCOPED_TRACE(c.name);
        std::string log;
        unsigned n = 0;
        EXPECT_EQ(TLogFile::IsAsideName(c.name, log, n), c.is);
        if (c.is) {
            EXPECT_EQ(log, c.log);
            EXPECT_EQ(n, c.n);
        }
    }
}
