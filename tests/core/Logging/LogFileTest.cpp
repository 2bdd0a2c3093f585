#include <algorithm>
#include <ctime>
#include <filesystem>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/Logging/LogFile.h"
#include "core/Logging/LogManager.h"
#include "tests/support/TempDir.h"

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
