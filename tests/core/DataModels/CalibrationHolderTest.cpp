/*
 * Checks how calibrations are written to and read from JSON, and how a holder activates, clears,
 * chooses and temporarily swaps its active one. Each fixture test gets a holder over its own
 * temporary folder and two synthetic calibrations, calA for serial QV2041 and calB for QV2077. The
 * swap tests activate calA, open a TTemporaryScope on a document that carries calB, and look at
 * the holder inside the scope and after it. The processing lock and the published calibration
 * pointer are shared beyond a single holder, so the tests check them along with the holder's own
 * state.
 */
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <type_traits>

#include <gtest/gtest.h>

#include "core/DataModels/CalibrationCache.h"
#include "core/DataModels/QVCalibration.h"
#include "tests/core/DataModels/DataModelsFixture.h"
#include "tests/support/TempDir.h"

#include "core/Calibration/ActiveCalibration.h"
#include "platform/MessageBoxCodes.h"

using namespace dmtest;

namespace {

// True when another thread can take the processing lock right now.
bool ProcessingLockIsFree()
{
    bool free = false;
    // The question is put from a fresh thread because the calling one may hold the lock, and
    // trying a lock one already owns gives no useful answer. The probe unlocks what it took, and
    // the join makes the result ready to read.
    std::thread([&free] {
        free = ProcessingMutex().try_lock();
        if (free)
            ProcessingMutex().unlock();
    }).join();
    return free;
}

// The temporary folder is declared before the holder, which takes its path on construction, and is
// therefore removed after the holder is gone.
class CalibrationHolder : public ::testing::Test {
protected:
    TTempDir data;
    TQVCalibration holder{data.Path().string()};
    const qvsim::TSynthCalibration calA = proctest::RealisticCalibration();
    const qvsim::TSynthCalibration calB = OtherCalibration();

    // The same tool's calibration made at another time.
    static qvsim::TSynthCalibration Differing(qvsim::TSynthCalibration cal)
    {
        // Just the time moves. The serial stays the same, so the two count as calibrations of one
        // tool and differ as records.
        cal.timestamp += 1000;
        return cal;
    }

    // This computer keeps `cal` in its calibrations folder.
    void KeepOnComputer(const qvsim::TSynthCalibration& cal)
    {
        // Goes into the holder's own folder, so it has to run before the read or swap that is
        // meant to find it.
        TCalItem item = ItemOf(cal);
        ASSERT_TRUE(item.SaveToFolder(holder.GetFolder()));
    }
};

}  // namespace

TEST(CalibrationCache, WriteReplacesOnlyItsOwnMember)
{
    TCalibrationCache cache;
    cache.SetCalibration("0A1B2C3D", "N\r\nABCD:0A1B2C3D");
    // The old value is a plain string, to show that the write replaces a member of any shape. It
    // stands before "Other" here but last in the expected text: the neighbours keep their order
    // and the new member goes to the end.
    TJson file = {{"Serial", "QV2041"}, {"Calibration", "old"}, {"Other", 7}};
    cache.WriteJson(file);
    EXPECT_EQ(file.dump(), R"({"Serial":"QV2041","Other":7,"Calibration":{"Cal Checksum":"0A1B2C3D",)"
                           R"("Cal Response":"N\r\nABCD:0A1B2C3D"}})");

    TCalibrationCache read;
    EXPECT_TRUE(read.ReadJson(file));
    EXPECT_EQ(read.GetCalChecksum(), "0A1B2C3D");
    EXPECT_EQ(read.GetCalResponse(), "N\r\nABCD:0A1B2C3D");
}

TEST(CalibrationCache, ReadNeedsBothTexts)
{
    TCalibrationCache cache;
    EXPECT_FALSE(cache.ReadJson(TJson::object()));
    EXPECT_FALSE(cache.ReadJson(TJson::array()));

    // An empty checksum counts as missing. The read reports failure but still takes over the
    // response it found.
    const TJson noChecksum = {{"Calibration", {{"Cal Checksum", ""}, {"Cal Response", "ABCD"}}}};
    EXPECT_FALSE(cache.ReadJson(noChecksum));
    EXPECT_EQ(cache.GetCalResponse(), "ABCD");

    const TJson noResponse = {{"Calibration", {{"Cal Checksum", "12345678"}}}};
    EXPECT_FALSE(cache.ReadJson(noResponse));
    EXPECT_EQ(cache.GetCalChecksum(), "12345678");
    // The response was "ABCD" after the read before. A failed read therefore overwrites the cache,
    // and callers have to go by the return value.
    EXPECT_EQ(cache.GetCalResponse(), "");
}

TEST_F(CalibrationHolder, StartsWithNothingValidButPublished)
{
    EXPECT_EQ(holder.GetFolder(), data.Path().string() + "/Calibrations");
    // Appending an empty name gives the path a trailing slash; the holder must not turn that into
    // a double one.
    EXPECT_EQ(TQVCalibration((data.Path() / "").string()).GetFolder(), data.Path().string() + "/Calibrations");
    TQVCalibration fresh(data.Path().string());
    EXPECT_FALSE(fresh.IsActiveValid());
    EXPECT_EQ(fresh.GetActiveHexText(), "NULL");
    // Constructing a holder is enough to publish its record, valid or not, and the newest holder
    // takes over from the fixture's earlier one.
    EXPECT_EQ(GetActiveCalibration(), &fresh.GetActiveRecord());
}

TEST_F(CalibrationHolder, ActivateClearAndSerial)
{
    holder.Activate(ItemOf(calA));
    EXPECT_TRUE(holder.IsActiveValid());
    EXPECT_TRUE(holder.IsActiveForSerial("QV2041"));
    // The serial is compared with regard to case.
    EXPECT_FALSE(holder.IsActiveForSerial("qv2041"));
    EXPECT_FALSE(holder.IsActiveForSerial("QV2077"));
    EXPECT_EQ(holder.GetActiveHexText(), CalHex(calA));
    EXPECT_EQ(GetActiveCalibration(), &holder.GetActiveRecord());

    holder.ClearActive();
    // Clearing ends validity and makes the hex text "NULL" without wiping the record or moving it.
    EXPECT_FALSE(holder.IsActiveValid());
    EXPECT_FALSE(holder.IsActiveForSerial("QV2041"));
    EXPECT_EQ(holder.GetActiveHexText(), "NULL");
    // The record stays where the processing finds it.
    EXPECT_EQ(holder.GetActiveRecord(), proctest::ToRecord(calA));
}

TEST_F(CalibrationHolder, WritesTheActiveCalibrationIntoTheDocument)
{
    TJson doc = {{"Settings", TJson::object()}};
    holder.WriteJson(doc);
    // With nothing active the member is still written, with "NULL" as data and an empty serial. A
    // reader takes such a document as having no calibration.
    EXPECT_EQ(doc["Calibration"].dump(), R"({"Calibration":"Velmora","Data":"NULL","Serial Number":""})");

    holder.Activate(ItemOf(calA));
    holder.WriteJson(doc);
    // Still two members: the second write replaced the first one's "Calibration".
    EXPECT_EQ(doc.size(), 2u);
    EXPECT_EQ(doc["Calibration"]["Data"], CalHex(calA));
    EXPECT_EQ(doc["Calibration"]["Serial Number"], "QV2041");

    // What it writes, it reads back on another computer.
    TTempDir other;
    // This reader's folder is empty, so the calibration can come from nowhere but the document,
    // and no question comes up.
    TQVCalibration reader(other.Path().string());
    EXPECT_TRUE(reader.ReadJson(doc));
    EXPECT_TRUE(reader.IsActiveForSerial("QV2041"));
    EXPECT_EQ(reader.GetActiveRecord(), proctest::ToRecord(calA));
}

TEST_F(CalibrationHolder, DocumentWithoutUsableCalibrationChangesNothing)
{
    holder.Activate(ItemOf(calA));
    // Each row is refused for a reason of its own. The maker name with a blank at its end shows
    // that it must match exactly, and the QV2041X row carries calB's data, whose serial is QV2077.
    struct Case {
        const char* name;
        TJson doc;
    } const cases[] = {
        {"no member", TJson::object()},
        {"not an object", TJson::array()},
        {"other maker", DocumentWithCalibration(CalHex(calB), "QV2077", "Velmora ")},
        {"written without calibration", DocumentWithCalibration("NULL", "QV2077")},
        {"garbled data, none on this computer", DocumentWithCalibration(std::string(7000, 'Z'), "QV2077")},
        {"data of another serial", DocumentWithCalibration(CalHex(calB), "QV2041X")},
        {"serial that is a path", DocumentWithCalibration(CalHex(calB), "../QV2077")},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(holder.ReadJson(c.doc)) << c.name;
        EXPECT_TRUE(holder.IsActiveForSerial("QV2041")) << c.name;
        // Comparing the whole record catches a refused read that has already overwritten part of
        // the active calibration.
        EXPECT_EQ(holder.GetActiveRecord(), proctest::ToRecord(calA)) << c.name;
    }
}

TEST_F(CalibrationHolder, ChoosesBetweenTheDocumentAndThisComputer)
{
    struct Case {
        const char* name;
        bool onComputer;
        bool computerDiffers;
        // Serves as the script and as the expected number of questions: an empty list means the
        // user must not be asked at all.
        std::vector<std::int32_t> answers;
        bool expectDocument;
    } const cases[] = {
        {"same on both: no question", true, false, {}, false},
        {"only in the document: no question", false, false, {}, true},
        {"both differ, Yes takes the document", true, true, {qvp::answer::Yes}, true},
        {"both differ, No takes this computer", true, true, {qvp::answer::No}, false},
    };
    for (const auto& c : cases) {
        // A new folder and holder for each row keep a calibration saved by one row from being
        // found by the next.
        TTempDir folder;
        TQVCalibration cal(folder.Path().string());
        qvsim::TSynthCalibration computer = calB;
        if (c.computerDiffers)
            computer.timestamp += 1000;  // an older or newer calibration of the same tool
        if (c.onComputer) {
            TCalItem item = ItemOf(computer);
            ASSERT_TRUE(item.SaveToFolder(cal.GetFolder()));
        }
        // Has to be in place before ReadJson, which asks its question during the call.
        TScriptedUser user(c.answers);
        ASSERT_TRUE(cal.ReadJson(DocumentWithCalibration(CalHex(calB), "QV2077"))) << c.name;
        const auto shown = user.Shown();
        ASSERT_EQ(shown.size(), c.answers.size()) << c.name;
        if (!shown.empty()) {
            EXPECT_EQ(shown[0].Caption, "Select Which Calibration To Use");
            EXPECT_EQ(shown[0].Text, "Click 'Yes' to use the calibration from the data being loaded.\r\n"
                                     "Click 'No' to use the calibration saved on this computer.");
            EXPECT_EQ(shown[0].Flags, 36);
        }
        EXPECT_TRUE(cal.IsActiveForSerial("QV2077")) << c.name;
        const auto expected = proctest::ToRecord(c.expectDocument ? calB : computer);
        // The time is what separates the two versions of calB's calibration, so it tells which one
        // was taken.
        EXPECT_EQ(cal.GetActiveRecord().Timestamp(), expected.Timestamp()) << c.name;
    }
}

TEST_F(CalibrationHolder, TemporarySwapPutsTheToolsCalibrationBack)
{
    holder.Activate(ItemOf(calA));
    {
        // The constructor does the whole swap: it reads the document, makes its calibration active
        // and keeps the processing lock until the scope ends.
        const TQVCalibration::TTemporaryScope swap(holder, DocumentWithCalibration(CalHex(calB), "QV2077"));
        ASSERT_TRUE(swap.Taken());
        EXPECT_TRUE(holder.IsActiveForSerial("QV2077"));
        // The swap changes the contents of the record in place, so processing code that uses the
        // published pointer sees the temporary calibration.
        EXPECT_EQ(GetActiveCalibration(), &holder.GetActiveRecord());
        EXPECT_FALSE(ProcessingLockIsFree());
    }
    // Leaving the block ran the destructor, which puts calA back and gives up the lock.
    EXPECT_TRUE(ProcessingLockIsFree());
    EXPECT_TRUE(holder.IsActiveForSerial("QV2041"));
    EXPECT_EQ(holder.GetActiveRecord(), proctest::ToRecord(calA));
    EXPECT_EQ(GetActiveCalibration(), &holder.GetActiveRecord());
}

TEST_F(CalibrationHolder, TemporarySwapWithNothingActiveKeepsTheDocumentsCalibration)
{
    {
        const TQVCalibration::TTemporaryScope swap(holder, DocumentWithCalibration(CalHex(calB), "QV2077"));
        ASSERT_TRUE(swap.Taken());
    }
    EXPECT_TRUE(ProcessingLockIsFree());
    // Nothing was active before the swap, so there is nothing to put back and the document's
    // calibration stays.
    EXPECT_TRUE(holder.IsActiveForSerial("QV2077"));
}

TEST_F(CalibrationHolder, FailedReadInsideASwapKeepsTheToolsCalibrationAndTheLockFree)
{
    holder.Activate(ItemOf(calA));
    {
        const TQVCalibration::TTemporaryScope swap(holder, DocumentWithCalibration("NULL", "QV2077"));
        EXPECT_FALSE(swap.Taken());
        // Checked while the scope object still lives: a swap that was not taken holds no lock, and
        // its end must neither unlock nor restore.
        EXPECT_TRUE(ProcessingLockIsFree());
    }
    EXPECT_TRUE(holder.IsActiveForSerial("QV2041"));
}

// The scope lives where it was made and nowhere else: the thread that took
// the lock is the one that gives it back.
static_assert(!std::is_copy_constructible_v<TQVCalibration::TTemporaryScope>);
static_assert(!std::is_move_constructible_v<TQVCalibration::TTemporaryScope>);
static_assert(!std::is_move_assignable_v<TQVCalibration::TTemporaryScope>);
// True when `new TScope(h, d)` compiles. The type has to be a template parameter, because outside
// a template an invalid expression in a requires clause is an error instead of false.
template <class TScope>
concept HeapAllocatable = requires(TQVCalibration& h, const TJson& d) { new TScope(h, d); };
static_assert(!HeapAllocatable<TQVCalibration::TTemporaryScope>);

TEST_F(CalibrationHolder, TemporaryScopeEndsTheSwapWhenLeftByAnException)
{
    holder.Activate(ItemOf(calA));
    try {
        const TQVCalibration::TTemporaryScope swap(holder, DocumentWithCalibration(CalHex(calB), "QV2077"));
        ASSERT_TRUE(swap.Taken());
        // Thrown while calB is active and the lock is held. Unwinding destroys the scope before
        // the handler runs, so both are settled by the time the test goes on.
        throw std::runtime_error("reprocessing failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(holder.IsActiveForSerial("QV2041"));

    // Another thread takes the processing lock and changes the calibration.
    std::thread other([this] {
        // If the lock were still held, the thread would leave without activating calB, and the
        // serial check after the join would fail.
        if (!ProcessingMutex().try_lock())
            return;
        holder.Activate(ItemOf(calB));
        ProcessingMutex().unlock();
    });
    other.join();
    EXPECT_TRUE(holder.IsActiveForSerial("QV2077"));
}

TEST_F(CalibrationHolder, QuestionThatThrowsLeavesNothingLockedOrChanged)
{
    holder.Activate(ItemOf(calA));
    // A differing calibration of the same tool on the computer is what makes the read ask; with
    // equal ones no dialog would open.
    KeepOnComputer(Differing(calB));
    TScriptedUser user;
    user.Dialogs.Throw("dialog gone");
    // The exception leaves the constructor, so the scope's destructor never runs. The constructor
    // itself must have left the lock free and calA active.
    EXPECT_THROW(TQVCalibration::TTemporaryScope(holder, DocumentWithCalibration(CalHex(calB), "QV2077")),
                 std::runtime_error);
    // One question was shown, which ties the exception to the dialog and not to an earlier step.
    EXPECT_EQ(user.Shown().size(), 1u);
    EXPECT_TRUE(ProcessingLockIsFree());
    EXPECT_TRUE(holder.IsActiveForSerial("QV2041"));
}

namespace {

// Answers Yes and notes whether the processing lock was free while asked.
class TLockProbingDialogs : public TScriptedDialogs {
public:
    std::int32_t MessageBox(const std::string& text, const std::string& caption, std::int32_t flags) override
    {
        // Probed before the answer is given, while the caller is still waiting in the question.
        lockFreeWhileAsked = ProcessingLockIsFree();
        return TScriptedDialogs::MessageBox(text, caption, flags);
    }
    // Starts false, so a question that never comes fails the test as well.
    bool lockFreeWhileAsked = false;
};

}  // namespace

// A station can be processed on another thread while the question is open.
TEST_F(CalibrationHolder, ProcessingLockIsFreeWhileTheUserIsAsked)
{
    holder.Activate(ItemOf(calA));
    KeepOnComputer(Differing(calB));
    TFakeUiThread ui;
    TLockProbingDialogs dialogs;
    dialogs.Press(qvp::answer::Yes);
    // Declared after the thread and the dialogs it points to, so it is taken down before them.
    const qvp::TUiServicesScope services(&ui, &dialogs);
    {
        const TQVCalibration::TTemporaryScope swap(holder, DocumentWithCalibration(CalHex(calB), "QV2077"));
        ASSERT_TRUE(swap.Taken());
        ASSERT_EQ(dialogs.AskedCount(), 1u);
        // Together with the probe's result this fixes the order: ask first, then lock, then swap.
        EXPECT_FALSE(ProcessingLockIsFree());
    }
    EXPECT_TRUE(dialogs.lockFreeWhileAsked);
}
