/*
 * Checks an entry that is identified by its timestamp and remembers which stations a search has
 * found for it. The search state starts as not searched, becomes not found, found one or found
 * many, and goes back to the start when the timestamp really changes. Writing to a survey-file
 * element keeps the measurement values and drops the search, while reading takes the number and
 * index from the caller. The last test copies an entry while it is being changed and expects each
 * copy to be consistent in itself.
 */
#include <gtest/gtest.h>

#include "core/DataModels/MemoryStation.h"
#include "tests/support/TornCopies.h"

namespace {

// 2023-11-14 22:13:20 UTC.
constexpr std::int32_t Moment = 1700000000;

TEST(MemoryStation, NewEntryIsKeyedByItsTimestampAndNotSearched)
{
    // The arguments are the timestamp, the duration in seconds and the station number.
    const TMemoryStation entry(Moment, 45, 3);
    EXPECT_EQ(entry.GetTimestamp(), Moment);
    EXPECT_EQ(entry.GetIndex(), static_cast<std::uint32_t>(Moment));
    EXPECT_EQ(entry.GetStationNumber(), 3);
    EXPECT_FALSE(entry.IsDepthSet());
    EXPECT_FALSE(entry.IsCourseLengthSet());
    EXPECT_EQ(entry.GetDuration(), 45);
    EXPECT_EQ(entry.GetSearchStateText(), "NOT SEARCHED");
    EXPECT_EQ(entry.GetSearchStateColour(), TMemoryStation::NoColour);
    EXPECT_EQ(entry.GetFoundStationsText(), "");
}

TEST(MemoryStation, TimeTexts)
{
    TMemoryStation entry(Moment, 90, 1);
    // The query time is year, month, day, hour, minute and second with two digits each, so
    // 2023-11-14 22:13:20 gives 231114221320.
    EXPECT_EQ(entry.GetQueryTimeText(), "231114221320");
    EXPECT_EQ(entry.GetDurationText(), "00:01:30");

    // An hour east of Greenwich: local time is an hour later, the query
    // time stays UTC.
    entry.SetTimeOffset(-3600);
    EXPECT_EQ(entry.GetTimeText(), "23:13:20");
    EXPECT_EQ(entry.GetDateText("%Y-%m-%d"), "2023-11-14");
    entry.SetTimeOffset(-7200);
    // The offset is subtracted: 22:13:20 plus two hours passes midnight, so the local date below
    // must move on to the 15th as well.
    EXPECT_EQ(entry.GetTimeText(), "00:13:20");
    EXPECT_EQ(entry.GetDateText("%d/%m/%y"), "15/11/23");
    EXPECT_EQ(entry.GetQueryTimeText(), "231114221320");
    EXPECT_EQ(entry.GetDateText(""), "");

    // 3725 seconds are 3600 + 2 * 60 + 5.
    entry.SetDuration(3725);
    EXPECT_EQ(entry.GetDurationText(), "01:02:05");
}

TEST(MemoryStation, SearchStates)
{
    TMemoryStation entry(Moment, 30, 1);
    entry.MarkNotFound();
    EXPECT_EQ(entry.GetSearchStateText(), "NOT FOUND");
    // Blue is in the highest of the three bytes and red in the lowest, so 0x4100D9 splits into 41,
    // 00 and D9.
    EXPECT_EQ(entry.GetSearchStateColour(), 0x4100D9u);  // red 217, green 0, blue 65

    // A find replaces the not-found state directly; no reset is needed in between.
    EXPECT_TRUE(entry.AddFoundStation(7));
    EXPECT_EQ(entry.GetSearchStateText(), "FOUND ONE");
    EXPECT_EQ(entry.GetSearchStateColour(), 0x41D900u);  // red 0, green 217, blue 65
    EXPECT_EQ(entry.GetFoundStationsText(), "7");

    EXPECT_TRUE(entry.AddFoundStation(9));
    EXPECT_EQ(entry.GetSearchStateText(), "FOUND MANY");
    EXPECT_EQ(entry.GetSearchStateColour(), 0x41D9D9u);  // red 217, green 217, blue 65
    EXPECT_EQ(entry.GetFoundStationsText(), "7, 9");

    // Depth and duration leave the search as it was.
    entry.SetDepthAndCourseLength(120, 20);
    entry.SetDuration(31);
    EXPECT_EQ(entry.GetSearchState(), TMemoryStation::FoundMany);

    // Marking as not found also drops the finds collected so far, so state and list cannot
    // contradict each other.
    entry.MarkNotFound();
    EXPECT_EQ(entry.GetSearchStateText(), "NOT FOUND");
    EXPECT_EQ(entry.GetFoundStationsText(), "");
}

TEST(MemoryStation, AnotherTimestampForgetsTheSearch)
{
    TMemoryStation entry(Moment, 30, 1);
    entry.AddFoundStation(4);
    // Setting the timestamp it already has is no change and must keep the finds.
    entry.SetTimestamp(Moment);
    EXPECT_EQ(entry.GetSearchState(), TMemoryStation::FoundOne);
    EXPECT_EQ(entry.GetFoundStations(), std::vector<std::int32_t>{4});

    entry.SetTimestamp(Moment + 60);
    EXPECT_EQ(entry.GetSearchState(), TMemoryStation::NotSearched);
    EXPECT_TRUE(entry.GetFoundStations().empty());
    EXPECT_EQ(entry.GetTimestamp(), Moment + 60);
    // The index moves with the timestamp, while the station number stays.
    EXPECT_EQ(entry.GetIndex(), static_cast<std::uint32_t>(Moment + 60));
    EXPECT_EQ(entry.GetStationNumber(), 1);
}

TEST(MemoryStation, FileElementKeepsMeasurementButNotTheSearch)
{
    TMemoryStation entry(Moment, 52, 6);
    entry.SetDepthAndCourseLength(1250.5, 30.25);
    entry.SetTimeOffset(-3600);
    entry.AddFoundStation(11);
    TJson element = TJson::object();
    entry.WriteJson(element);
    // Comparing the whole dump also fixes the order of the members and shows that numbers are
    // written as text and the find is left out.
    EXPECT_EQ(element.dump(), R"({"Depth":"1250.5","Course Length":"30.25","Timestamp":"1700000000",)"
                              R"("Time Offset":"-3600","Index":"1700000000","Station Number":"6","Duration":"52"})");

    // The 2 and the 99 passed here win over the element's own number 6 and index 1700000000.
    const TMemoryStation read(element, 2, 99u);
    EXPECT_DOUBLE_EQ(read.GetDepth(), 1250.5);
    EXPECT_DOUBLE_EQ(read.GetCourseLength(), 30.25);
    EXPECT_EQ(read.GetTimestamp(), Moment);
    EXPECT_EQ(read.GetTimeOffset(), -3600);
    EXPECT_EQ(read.GetStationNumber(), 2);
    EXPECT_EQ(read.GetIndex(), 99u);
    EXPECT_EQ(read.GetDuration(), 52);
    EXPECT_EQ(read.GetSearchStateText(), "NOT SEARCHED");

    // Missing or unreadable members read as 0; a duration is truncated.
    const TMemoryStation sparse(TJson{{"Duration", "12.9"}, {"Depth", "x"}}, 1, 0u);
    EXPECT_EQ(sparse.GetDuration(), 12);
    EXPECT_DOUBLE_EQ(sparse.GetRawDepth(), 0.0);
    EXPECT_EQ(TMemoryStation(TJson::object(), 1, 0u).GetDuration(), 0);
    // 1e12 does not fit in 32 bits and is held at the largest value, 2147483647, instead of
    // wrapping.
    EXPECT_EQ(TMemoryStation(TJson{{"Duration", "1e12"}}, 1, 0u).GetDuration(), INT32_MAX);
}

TEST(MemoryStation, CopiesAreIndependent)
{
    TMemoryStation entry(Moment, 30, 1);
    entry.AddFoundStation(3);
    TMemoryStation copy(entry);
    EXPECT_TRUE(copy == entry);
    // Both the find list and a plain value are changed in the copy, so a list shared with the
    // original would show up below.
    copy.AddFoundStation(5);
    copy.SetDuration(40);
    EXPECT_FALSE(copy == entry);
    EXPECT_EQ(entry.GetFoundStationsText(), "3");
    EXPECT_EQ(entry.GetDuration(), 30);

    TMemoryStation assigned;
    assigned = copy;
    EXPECT_TRUE(assigned == copy);
    EXPECT_EQ(assigned.GetSearchState(), TMemoryStation::FoundMany);
}

}  // namespace

// A new timestamp moves the key and forgets the finds of the old one in one
// step; a copy taken meanwhile has the key of its own timestamp and only
// finds made for it.
TEST(MemoryStation, CopiesUnderConcurrentRetimingAreWhole)
{
    TMemoryStation entry(Moment, 45, 3);
    const auto count = CountTornCopies<TMemoryStation>(
        entry,
        [](TMemoryStation& e, int n) {
            // These are two separate calls, so a copy taken between them rightly has the new
            // timestamp and no finds. The check below accepts an empty list for that reason.
            e.SetTimestamp(Moment + n);
            e.AddFoundStation(n);
        },
        [](TMemoryStation& copy) {
            // The expected find is worked out from the copy's own timestamp. A copy at Moment + 8
            // that still lists station 7 therefore counts as torn.
            const std::int32_t n = copy.GetTimestamp() - Moment;
            const std::vector<std::int32_t> found = copy.GetFoundStations();
            return copy.GetIndex() == static_cast<std::uint32_t>(copy.GetTimestamp()) &&
                   (found.empty() || found == std::vector<std::int32_t>{n});
        },
        20000);
    // Without at least one copy taken, the zero below would prove nothing.
    EXPECT_GT(count.Copies, 0);
    EXPECT_EQ(count.Torn, 0) << "of " << count.Copies;
}
