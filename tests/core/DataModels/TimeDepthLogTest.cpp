/*
 * Drives a log of timed depth entries through adding, editing, moving, matching, clearing and JSON
 * reading, and checks each outcome through copies of its entries. Each test gets a new log under a
 * clock that moves when told to, so whether an operation marked the log changed can be seen from
 * its change tick. Two counters shape many expected values: the running station number, used up
 * even by some entries that are dropped, and the depth a new course length is measured from. The
 * JSON tests depend on the order of the file's array, which decides both the numbers and which of
 * two equal timestamps is kept.
 */
#include <gtest/gtest.h>

#include "core/DataModels/TimeDepthLog.h"
#include "core/Stations/BaseStation.h"
#include "platform/Clock.h"

namespace {

// The JSON tests spell this value out as text ("1700000000", "1700000600"), so it can't be changed
// here alone.
constexpr std::int32_t LogT0 = 1700000000;

class TimeDepthLog : public ::testing::Test {
protected:
    // Returns a copy, so later changes to the log don't reach it. A missing timestamp fails the
    // test with its value but doesn't stop it, as a function returning a value can't use ASSERT.
    TMemoryStation Entry(std::int32_t timestamp) const
    {
        TMemoryStation entry;
        EXPECT_TRUE(log.GetEntry(timestamp, entry)) << timestamp;
        return entry;
    }

    // True when `action` marked the log changed.
    template <class F>
    bool Marks(F action)
    {
        // The manual clock stands still by itself. Without this step a mark made by the action
        // could carry the same tick as the one before it and go unseen.
        clock.Advance(1000);
        const std::uint32_t before = log.GetLastChangeTick();
        action();
        return log.GetLastChangeTick() != before;
    }

    // The order of these three members matters: the clock must exist before the override takes it,
    // and both before the log is built. They are destroyed in reverse, the log first.
    qvp::TManualClock clock{5000};
    qvp::TClockOverride clockScope{clock};
    TTimeDepthLog log;
};

TEST_F(TimeDepthLog, CourseLengthsComeFromTheNewestEntry)
{
    // With no entry before it, the first is measured from depth 0: 100 - 0 = 100.
    EXPECT_TRUE(log.AddEntry(LogT0, 40, 100.0));
    EXPECT_DOUBLE_EQ(Entry(LogT0).GetCourseLength(), 100.0);
    EXPECT_EQ(Entry(LogT0).GetStationNumber(), 1);
    EXPECT_EQ(Entry(LogT0).GetIndex(), static_cast<std::uint32_t>(LogT0));
    EXPECT_EQ(Entry(LogT0).GetDuration(), 40);

    log.AddEntry(LogT0 + 600, 40, 130.0);
    EXPECT_DOUBLE_EQ(Entry(LogT0 + 600).GetCourseLength(), 30.0);

    // Older than the newest: still measured from the newest.
    log.AddEntry(LogT0 - 600, 40, 90.0);
    // Newest means the latest timestamp, here depth 130, so 90 - 130 = -40, and the negative
    // length is kept. The station number follows the order of adding instead, hence 3.
    EXPECT_DOUBLE_EQ(Entry(LogT0 - 600).GetCourseLength(), -40.0);
    EXPECT_EQ(Entry(LogT0 - 600).GetStationNumber(), 3);

    // An unset depth on the newest counts as 0.
    log.AddEntry(LogT0 + 1200, 40, TBaseStation::NotSetLength);
    log.AddEntry(LogT0 + 1800, 40, 150.0);
    EXPECT_DOUBLE_EQ(Entry(LogT0 + 1800).GetCourseLength(), 150.0);
    EXPECT_EQ(log.GetCount(), 5);
}

TEST_F(TimeDepthLog, DuplicateTimestampKeepsTheEntryButUsesANumber)
{
    log.AddEntry(LogT0, 40, 100.0);
    // The second add returns true and marks the log, though its depth and duration are dropped.
    EXPECT_TRUE(Marks([&] { EXPECT_TRUE(log.AddEntry(LogT0, 99, 555.0)); }));
    EXPECT_EQ(log.GetCount(), 1);
    EXPECT_DOUBLE_EQ(Entry(LogT0).GetDepth(), 100.0);
    EXPECT_EQ(Entry(LogT0).GetDuration(), 40);
    log.AddEntry(LogT0 + 60, 40, 110.0);
    // Number 1 went to the kept entry and 2 to the dropped duplicate, so the next entry gets 3.
    EXPECT_EQ(Entry(LogT0 + 60).GetStationNumber(), 3);
}

TEST_F(TimeDepthLog, DepthEditMeasuresFromTheEntryBefore)
{
    log.AddEntry(LogT0, 40, 100.0);
    log.AddEntry(LogT0 + 600, 40, 130.0);
    log.AddEntry(LogT0 + 1200, 40, 170.0);

    // Unlike adding, an edit measures from the neighbour earlier in time. The first entry has
    // none, so its length is the whole depth, 105.
    EXPECT_TRUE(log.SetEntryDepth(LogT0, 105.0));
    EXPECT_DOUBLE_EQ(Entry(LogT0).GetCourseLength(), 105.0);
    EXPECT_TRUE(log.SetEntryDepth(LogT0 + 600, 140.0));
    EXPECT_DOUBLE_EQ(Entry(LogT0 + 600).GetDepth(), 140.0);
    // 140 - 105 = 35, using the first entry's edited depth. The third entry is not recomputed: it
    // stays at 170 - 130 = 40, although the depths now differ by 30.
    EXPECT_DOUBLE_EQ(Entry(LogT0 + 600).GetCourseLength(), 35.0);
    // The entry after keeps its course length.
    EXPECT_DOUBLE_EQ(Entry(LogT0 + 1200).GetCourseLength(), 40.0);
}

TEST_F(TimeDepthLog, MovingAnEntry)
{
    log.AddEntry(LogT0, 40, 100.0);
    log.AddEntry(LogT0 + 600, 45, 130.0);
    // Gives the entry a search result, so the move below can be seen to drop it.
    log.AddFoundStation(LogT0, 12);

    // Onto its own timestamp: only the change mark.
    EXPECT_TRUE(Marks([&] { EXPECT_TRUE(log.ChangeEntryTimestamp(LogT0, LogT0)); }));
    EXPECT_EQ(Entry(LogT0).GetSearchState(), TMemoryStation::FoundOne);

    // A real move rewrites timestamp and index together and resets the search, since the stations
    // found belonged to the old time. Depth, course length, number and duration go along
    // unchanged.
    EXPECT_TRUE(log.ChangeEntryTimestamp(LogT0, LogT0 + 30));
    EXPECT_FALSE(log.HasEntry(LogT0));
    const TMemoryStation moved = Entry(LogT0 + 30);
    EXPECT_EQ(moved.GetTimestamp(), LogT0 + 30);
    EXPECT_EQ(moved.GetIndex(), static_cast<std::uint32_t>(LogT0 + 30));
    EXPECT_EQ(moved.GetSearchState(), TMemoryStation::NotSearched);
    EXPECT_TRUE(moved.GetFoundStations().empty());
    EXPECT_DOUBLE_EQ(moved.GetDepth(), 100.0);
    EXPECT_DOUBLE_EQ(moved.GetCourseLength(), 100.0);
    EXPECT_EQ(moved.GetStationNumber(), 1);
    EXPECT_EQ(moved.GetDuration(), 40);
}

TEST_F(TimeDepthLog, MovingOntoAnotherEntryIsRefused)
{
    log.AddEntry(LogT0, 40, 100.0);
    log.AddEntry(LogT0 + 600, 45, 130.0);
    const TMemoryStation before = Entry(LogT0 + 600);

    // The inner check is on the returned refusal, the outer one on the change mark: a refused move
    // must not make the log look changed.
    EXPECT_FALSE(Marks([&] { EXPECT_FALSE(log.ChangeEntryTimestamp(LogT0, LogT0 + 600)); }));
    EXPECT_EQ(log.GetCount(), 2);
    EXPECT_TRUE(Entry(LogT0 + 600) == before);
    EXPECT_DOUBLE_EQ(Entry(LogT0).GetDepth(), 100.0);
}

TEST_F(TimeDepthLog, AbsentTimestampsChangeNothing)
{
    log.AddEntry(LogT0, 40, 100.0);
    // Filled with values of its own, so that a failed GetEntry writing to its output would show.
    TMemoryStation out(LogT0 + 5, 7, 7);
    const TMemoryStation untouched(out);
    // All six calls share one check, so a mark by a single one of them fails it.
    EXPECT_FALSE(Marks([&] {
        EXPECT_FALSE(log.RemoveEntry(LogT0 + 1));
        EXPECT_FALSE(log.GetEntry(LogT0 + 1, out));
        EXPECT_FALSE(log.SetEntryDepth(LogT0 + 1, 5.0));
        EXPECT_FALSE(log.ChangeEntryTimestamp(LogT0 + 1, LogT0 + 2));
        EXPECT_FALSE(log.SetEntryDuration(LogT0 + 1, 5));
        EXPECT_FALSE(log.AddFoundStation(LogT0 + 1, 5));
    }));
    EXPECT_TRUE(out == untouched);
    EXPECT_EQ(log.GetCount(), 1);

    // The same kind of call on a present timestamp does mark, which shows the check above can tell
    // the difference.
    EXPECT_TRUE(Marks([&] { EXPECT_TRUE(log.SetEntryDuration(LogT0, 55)); }));
    EXPECT_EQ(Entry(LogT0).GetDuration(), 55);
    EXPECT_TRUE(Marks([&] { EXPECT_TRUE(log.RemoveEntry(LogT0)); }));
    EXPECT_EQ(log.GetCount(), 0);
}

TEST_F(TimeDepthLog, MatchingMemoryData)
{
    log.AddEntry(LogT0, 40, 100.0);
    log.AddEntry(LogT0 + 600, 40, 130.0);
    log.AddEntry(LogT0 + 1200, 40, 160.0);
    log.AddFoundStation(LogT0 + 1200, 2);  // from an earlier download

    // Starts a new match: every entry becomes NOT FOUND and loses its earlier stations, yet the
    // log is not marked changed. The third entry, given station 2 above, shows the reset below.
    EXPECT_FALSE(Marks([&] { log.MarkAllNotFound(); }));
    // The -1 already there shows that timestamps are appended, oldest first, without clearing the
    // vector.
    std::vector<std::int32_t> timestamps{-1};
    ASSERT_TRUE(log.GetTimestamps(timestamps));
    EXPECT_EQ(timestamps, (std::vector<std::int32_t>{-1, LogT0, LogT0 + 600, LogT0 + 1200}));

    // The download found one record for the first entry, two for the
    // second, none for the third.
    EXPECT_TRUE(Marks([&] { EXPECT_TRUE(log.AddFoundStation(LogT0, 4)); }));
    log.AddFoundStation(LogT0 + 600, 5);
    log.AddFoundStation(LogT0 + 600, 6);

    TTimeDepthLog::TEntryMap entries;
    log.CopyEntries(entries);
    ASSERT_EQ(entries.size(), 3u);
    // The state follows the number of stations added since the reset: none is NOT FOUND, one FOUND
    // ONE, two FOUND MANY.
    EXPECT_EQ(entries.at(LogT0).GetSearchStateText(), "FOUND ONE");
    EXPECT_EQ(entries.at(LogT0).GetFoundStationsText(), "4");
    EXPECT_EQ(entries.at(LogT0 + 600).GetSearchStateText(), "FOUND MANY");
    EXPECT_EQ(entries.at(LogT0 + 600).GetFoundStationsText(), "5, 6");
    EXPECT_EQ(entries.at(LogT0 + 1200).GetSearchStateText(), "NOT FOUND");
    EXPECT_EQ(entries.at(LogT0 + 1200).GetFoundStationsText(), "");

    // The copy is the caller's own.
    entries.at(LogT0).AddFoundStation(9);
    EXPECT_EQ(Entry(LogT0).GetFoundStationsText(), "4");
}

TEST_F(TimeDepthLog, EmptyLog)
{
    std::vector<std::int32_t> timestamps{7};
    // False means there was nothing to append, and the vector keeps its content. Writing an empty
    // log still succeeds, with an empty array.
    EXPECT_FALSE(log.GetTimestamps(timestamps));
    EXPECT_EQ(timestamps, std::vector<std::int32_t>{7});
    TJson document = TJson::object();
    EXPECT_TRUE(log.WriteJson(document));
    EXPECT_EQ(document.dump(), R"({"Memory Stations":[]})");
}

TEST_F(TimeDepthLog, ClearStartsTheNumbersAgain)
{
    log.AddEntry(LogT0, 40, 100.0);
    log.AddEntry(LogT0 + 60, 40, 110.0);
    log.Clear();
    EXPECT_EQ(log.GetCount(), 0);
    log.AddEntry(LogT0 + 120, 40, 120.0);
    // Clear resets both the number and the depth measured from: number 1 again, and 120 - 0 = 120
    // instead of 120 - 110 = 10.
    EXPECT_EQ(Entry(LogT0 + 120).GetStationNumber(), 1);
    EXPECT_DOUBLE_EQ(Entry(LogT0 + 120).GetCourseLength(), 120.0);
}

TEST_F(TimeDepthLog, FileHoldsNewestFirstAndReadsInFileOrder)
{
    log.AddEntry(LogT0, 40, 100.0);
    log.AddEntry(LogT0 + 600, 45, 130.0);
    log.AddFoundStation(LogT0, 3);
    TJson document = TJson::object();
    ASSERT_TRUE(log.WriteJson(document));
    const TJson& array = document["Memory Stations"];
    ASSERT_EQ(array.size(), 2u);
    EXPECT_EQ(array[0]["Timestamp"], std::to_string(LogT0 + 600));
    EXPECT_EQ(array[0]["Duration"], "45");
    EXPECT_EQ(array[1]["Timestamp"], std::to_string(LogT0));

    // Goes through text and back, so the values are read as they would be from a file.
    TTimeDepthLog read;
    ASSERT_TRUE(read.ReadJson(TJson::parse(document.dump())));
    TMemoryStation newest, oldest;
    ASSERT_TRUE(read.GetEntry(LogT0 + 600, newest));
    ASSERT_TRUE(read.GetEntry(LogT0, oldest));
    // Numbers are given in reading order, so the newest entry, first in the array, becomes 1.
    EXPECT_EQ(newest.GetStationNumber(), 1);
    EXPECT_EQ(oldest.GetStationNumber(), 2);
    EXPECT_DOUBLE_EQ(oldest.GetDepth(), 100.0);
    // The length comes from the file. Computed anew while reading newest first, it would be 130 -
    // 0 = 130.
    EXPECT_DOUBLE_EQ(newest.GetCourseLength(), 30.0);
    EXPECT_EQ(newest.GetDuration(), 45);
    // The station found before writing doesn't come back: a read entry starts as not searched.
    EXPECT_EQ(oldest.GetSearchStateText(), "NOT SEARCHED");
}

TEST_F(TimeDepthLog, ReadingOddElements)
{
    // An element without a timestamp is taken as time 0, and a fraction is cut off, so the second
    // and third elements share 1700000000 and the first of them is kept.
    const TJson document = {{"Memory Stations",
                             TJson::array({{{"Depth", "5"}},
                                           {{"Timestamp", "1700000000.9"}, {"Depth", "10"}},
                                           {{"Timestamp", "1700000000"}, {"Depth", "20"}},
                                           "not an entry",
                                           {{"Timestamp", "1700000060"}, {"Depth", "30"}}})}};
    log.AddEntry(LogT0 + 60, 1, 99.0);  // already held: the file's is dropped
    ASSERT_TRUE(log.ReadJson(document));
    EXPECT_EQ(log.GetCount(), 3);
    EXPECT_DOUBLE_EQ(Entry(0).GetDepth(), 5.0);
    EXPECT_EQ(Entry(0).GetStationNumber(), 2);
    EXPECT_DOUBLE_EQ(Entry(LogT0).GetDepth(), 10.0);
    EXPECT_EQ(Entry(LogT0).GetIndex(), static_cast<std::uint32_t>(LogT0));
    EXPECT_DOUBLE_EQ(Entry(LogT0 + 60).GetDepth(), 99.0);
    // Each element read used a number, the dropped ones too.
    log.AddEntry(LogT0 + 120, 1, 1.0);
    // The entry added first has number 1 and the four objects of the file use 2 to 5; the plain
    // string uses none. The next is therefore 6.
    EXPECT_EQ(Entry(LogT0 + 120).GetStationNumber(), 6);

    // A missing array and a value of another type both make the read fail.
    EXPECT_FALSE(log.ReadJson(TJson::object()));
    EXPECT_FALSE(log.ReadJson(TJson{{"Memory Stations", TJson::object()}}));
}

// What a load would take, told before it is read: each timestamp once, in
// file order, the ones held apart (the log keeps its own); the read then
// adds exactly those, and says which.
TEST_F(TimeDepthLog, TheEntriesAFileWouldGiveAreKnownBeforeItIsRead)
{
    // "1700000600.5" is cut to 1700000600 and so repeats the first element; it must appear neither
    // twice in the list nor in the log.
    const TJson document = {{"Memory Stations", TJson::array({{{"Timestamp", "1700000600"}, {"Depth", "10"}},
                                                              "not an entry",
                                                              {{"Timestamp", "1700000000"}, {"Depth", "20"}},
                                                              {{"Timestamp", "1700000600.5"}, {"Depth", "30"}},
                                                              {{"Timestamp", "1700001200"}, {"Depth", "40"}}})}};
    log.AddEntry(LogT0, 1, 99.0);
    const TTimeDepthLog::TFileEntries entries = log.EntriesOf(document);
    EXPECT_EQ(entries.fresh, (std::vector<std::int32_t>{LogT0 + 600, LogT0 + 1200}));
    EXPECT_EQ(entries.held, (std::vector<std::int32_t>{LogT0}));
    EXPECT_EQ(log.GetCount(), 1) << "nothing read yet";

    std::vector<std::int32_t> added;
    ASSERT_TRUE(log.ReadJson(document, &added));
    // The preview and the read must agree in content and order, so a caller can rely on what
    // EntriesOf told it.
    EXPECT_EQ(added, entries.fresh);
    EXPECT_EQ(log.GetCount(), 3);
    EXPECT_DOUBLE_EQ(Entry(LogT0).GetDepth(), 99.0);
    EXPECT_DOUBLE_EQ(Entry(LogT0 + 600).GetDepth(), 10.0) << "the first of the file's at a time";
    // Read again: all held, nothing added.
    added.clear();
    ASSERT_TRUE(log.ReadJson(document, &added));
    EXPECT_TRUE(added.empty());
    EXPECT_TRUE(log.EntriesOf(document).fresh.empty());
    // A document without the array gives empty lists here, where ReadJson returns false.
    EXPECT_TRUE(log.EntriesOf(TJson::object()).held.empty());
}

}  // namespace
