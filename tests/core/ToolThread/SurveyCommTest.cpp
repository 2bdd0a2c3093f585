// The gyro packets of a wireline measurement read by the survey
// communicator, end to end: the simulated tool sends them over the fake USB
// device (manual clock) or a pseudo-terminal (scaled clock), the program's
// link reads them and the stations land in the survey file.
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "core/Connections/ActiveConnection.h"
#include "core/DataModels/RawStations.h"
#include "core/QVCommunicators/QVSurveyComm.h"
#include "core/Settings/MeasurementSettings.h"
#include "core/Settings/SurveySettings.h"
#include "platform/Clock.h"
#include "platform/MessageBoxCodes.h"
#include "tests/core/ToolThread/ToolHarness.h"
#include "tests/sim/lib/SimPackets.h"
#include "tests/support/WireBytes.h"

namespace fs = std::filesystem;

namespace {

// Plays simulated gyro packets to ProcessGyroDataPacket and compares what reaches the survey, its
// file, the tool state, the depth and the progress lines. Open builds the clock, the link and the
// connection in that order, connects them and puts the harness into a running wireline
// measurement; TearDown releases them in reverse. A test sends packet bytes from the simulated
// tool, then calls Process, which reads them through the connection and updates the shared
// harness. The derived fixtures differ in how their parameter tells Open which link to use.
class SurveyCommBase : public ::testing::Test {
protected:
    std::unique_ptr<TLinkClock> clock;
    TToolHarness h;
    std::unique_ptr<TSimToolLink> link;
    std::unique_ptr<TActiveConnection> active;

    void Open(ELink kind)
    {
        clock = std::make_unique<TLinkClock>(kind);
        link = std::make_unique<TSimToolLink>(kind);
        active = std::make_unique<TActiveConnection>(h.commLog, h.log);
        // A failed ASSERT leaves only Open, but GoogleTest skips the test body after a fatal
        // failure during SetUp, so no test runs on a half-open link.
        ASSERT_TRUE(link->served->Connect(*active));
        active->ConnectionState().SetDirect();
        // The tool in a wireline survey with a measurement running, sending binary packets.
        link->sim.SetTerminalMode(false);
        Link().SetReadBinary();
        // Three flips make a full measurement here, so the packet cases with 2 and 3 flips fall on
        // either side of the end.
        h.settings.GetSurveySettings().GetMeasurementSettings().SetFlipCount(3);
        h.tool.StartSurvey(true);
        h.tool.StartWirelineMeasurement(600);
        // The packets carry station 7, so a last station number still at 5 shows that a packet
        // left the state alone.
        h.tool.SetLastStationNumber(5);
    }
    void TearDown() override
    {
        // TearDown also runs after a SetUp that failed, so the pointers may not all be set. The
        // message with front() is evaluated only when the expectation fails, which means when the
        // list has an entry.
        if (link) {
            EXPECT_TRUE(link->sim.FramingErrors().empty()) << link->sim.FramingErrors().front();
        }
        if (active) active->bDisconnect();
        active.reset();
        link.reset();
        clock.reset();
    }

    ICommunicator& Link() { return active->GetCommunicator(); }
    bool Process() { return ProcessGyroDataPacket(Link(), h.survey, h.depth, h.tool, h.progress.view, 3, h.log); }
};

class SurveyComm : public SurveyCommBase, public ::testing::WithParamInterface<ELink> {
protected:
    void SetUp() override { Open(GetParam()); }
};

// The type letter decides how the packet is taken: 'n' is an intermediate reading, 'N' the final
// one. The flips go into both counts so that they agree.
qvsim::TSimGyro Gyro(char type, std::uint16_t station, std::uint16_t flips)
{
    qvsim::TSimGyro g;
    g.type = type;
    g.station = station;
    g.flipCount = flips;
    g.resultFlipCount = flips;
    return g;
}

// A packet and what must be seen after it; lines holds the whole list of progress lines, so an
// extra line fails the case too.
struct TPacketCase {
    const char* name;
    TBytes packet;
    bool added;
    std::int32_t lastStation;
    std::vector<std::string> lines;  // the progress lines, in order
    bool stillMeasuring;
};

// GoogleTest finds this overload by the argument's type and prints a failing case by its name
// instead of dumping its bytes.
void PrintTo(const TPacketCase& c, std::ostream* out) { *out << c.name; }

qvsim::TSimPacketFault BadCrc()
{
    qvsim::TSimPacketFault f;
    f.badCrc = true;
    return f;
}

const std::vector<TPacketCase>& PacketCases()
{
    // An intermediate packet short of the flips moves the last station number to 8, one past its
    // own 7, and the measurement runs on. A packet that ends the measurement leaves it at 7. The
    // final packet ends it even after one flip, while the packets not added leave 5 in place.
    static const std::vector<TPacketCase> cases = {
        {"intermediate, 2 of 3 flips", qvsim::GyroPacket(Gyro('n', 7, 2)), true, 8, {"Data processed. Station added."},
         true},
        {"intermediate reaching the flips", qvsim::GyroPacket(Gyro('n', 7, 3)), true, 7,
         {"Finished processing gyro data.", "Measurement stopped."}, false},
        {"final after 1 flip", qvsim::GyroPacket(Gyro('N', 7, 1)), true, 7,
         {"Finished processing gyro data.", "Measurement stopped."}, false},
        {"debug packet '?'", qvsim::RawPacket('?', 1, TBytes(12, 0x3F)), false, 5, {}, true},
        {"motion packet 'M'", qvsim::RawPacket('M', 1, TBytes(12, 0x4D)), false, 5, {}, true},
        {"final with a damaged CRC", qvsim::ApplyPacketFault(qvsim::GyroPacket(Gyro('N', 7, 3)), BadCrc()), false, 5,
         {"Could not update gyro data. Check communication."}, true},
    };
    return cases;
}

class SurveyCommPackets : public SurveyCommBase,
                          public ::testing::WithParamInterface<std::tuple<ELink, TPacketCase>> {
protected:
    void SetUp() override { Open(std::get<0>(GetParam())); }
};

TEST_P(SurveyCommPackets, EachPacketKindAsTheMeasurementExpectsIt)
{
    const TPacketCase& c = std::get<1>(GetParam());
    link->sim.Output().Send(c.packet);

    // The result is false both for packets that are merely passed over, which write no line, and
    // for the damaged one, which writes an error line.
    EXPECT_EQ(Process(), c.added);

    EXPECT_EQ(h.survey.GetRawStations()->GetCount(), c.added ? 1 : 0);
    EXPECT_EQ(h.StationsInFile(), c.added ? 1 : 0);
    EXPECT_EQ(h.tool.GetLastStationNumber(), c.lastStation);
    EXPECT_EQ(h.tool.IsMeasuring(), c.stillMeasuring);
    // Ending a measurement does not end the survey around it.
    EXPECT_TRUE(h.tool.IsInSurvey());
    // The depth steps on only when the measurement ends.
    EXPECT_EQ(h.depth.Steps().size(), c.added && !c.stillMeasuring ? 1u : 0u);
    EXPECT_EQ(h.ProgressTexts(), c.lines);
}

// Two links times six packets make twelve tests.
INSTANTIATE_TEST_SUITE_P(Links, SurveyCommPackets,
                         ::testing::Combine(::testing::Values(ELink::Usb, ELink::Pty),
                                            ::testing::ValuesIn(PacketCases())));

TEST_P(SurveyComm, APacketOfAStationTheSurveyHoldsIsNotAddedAgain)
{
    const qvsim::TSimGyro first = Gyro('N', 7, 1);
    link->sim.Output().Send(qvsim::GyroPacket(first));
    ASSERT_TRUE(Process());
    ASSERT_EQ(h.survey.GetRawStations()->GetCount(), 1);
    ASSERT_EQ(h.depth.Steps().size(), 1u);

    // The cases build on one another and must stay in order: the first packet is station 1 of the
    // grid, the one of another time becomes station 2 and the reading after two flips station 3,
    // which is the number the last refusal names.
    struct TCase {
        const char* what;
        qvsim::TSimGyro packet;
        bool added;
        const char* refusal;  // the grid's number of the station held, not the tool's 7
    };
    qvsim::TSimGyro later = first;
    later.timestamp += 600;
    qvsim::TSimGyro secondReading = Gyro('N', 7, 2);
    // The same station asked for again; a station 7 of another time (a tool
    // whose numbers started again), or another reading of the same
    // measurement, is a station of its own.
    const TCase cases[] = {
        {"the same packet again", first, false, "Station 1 is already in the survey: not added again."},
        {"station 7 of another time", later, true, ""},
        {"a reading after more flips", secondReading, true, ""},
        {"that reading again", secondReading, false, "Station 3 is already in the survey: not added again."}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken anew for each case, because the accepted cases before it have already added
        // stations and depth steps.
        const std::int32_t count = h.survey.GetRawStations()->GetCount();
        const std::size_t steps = h.depth.Steps().size();
        // An accepted final packet stops the measurement, so each case needs one started again.
        h.tool.StartWirelineMeasurement(600);
        h.tool.SetLastStationNumber(7);
        link->sim.Output().Send(qvsim::GyroPacket(c.packet));

        EXPECT_EQ(Process(), c.added);

        EXPECT_EQ(h.survey.GetRawStations()->GetCount(), count + (c.added ? 1 : 0));
        EXPECT_EQ(h.StationsInFile(), count + (c.added ? 1 : 0));
        // Nothing of the running measurement changes for a packet not taken.
        EXPECT_EQ(h.depth.Steps().size(), steps + (c.added ? 1 : 0));
        EXPECT_EQ(h.tool.IsMeasuring(), !c.added);
        EXPECT_EQ(h.ProgressTexts().back(), c.added ? "Measurement stopped." : c.refusal);
    }
}

TEST_P(SurveyComm, AFatalPacketIsKeptUnsavedAndToolAndProgramAreReset)
{
    qvsim::TSimGyro g = Gyro('N', 9, 3);
    g.fatal = 0x01;
    link->sim.Output().Send(qvsim::GyroPacket(g));
    // The answer is scripted before Process is called, because the warning is asked inside that
    // call.
    h.progress.dialogs.Press(qvp::answer::Ok);

    // The packet counts as taken although the survey file is not written: the station is held in
    // memory only.
    EXPECT_TRUE(Process());

    EXPECT_EQ(h.survey.GetRawStations()->GetCount(), 1);
    EXPECT_FALSE(fs::exists(h.SurveyFile()));
    EXPECT_TRUE(h.tool.IsIdle());
    EXPECT_FALSE(h.tool.HasLastStation());
    const auto asked = h.progress.dialogs.Asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Caption, "Fatal Flag Set");
    EXPECT_EQ(asked[0].Flags, qvp::mb::Ok | qvp::mb::IconWarning);
    // Back to the ready prompt: the escape, then the reset command.
    const auto commands = link->sim.Commands();
    // Either form of the escape will do. The reset command is then searched for from that place
    // on, so a reset sent before the escape would not pass.
    const auto escape = std::find_if(commands.begin(), commands.end(),
                                     [](const std::string& c) { return c == "plain !" || c == "control !"; });
    ASSERT_NE(escape, commands.end()) << ::testing::PrintToString(commands);
    EXPECT_NE(std::find(escape, commands.end(), "terminal r"), commands.end());
    EXPECT_TRUE(link->sim.IsTerminalMode());
    const auto texts = h.ProgressTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(),
                        "ERROR: Tool reported fatal error.Stopping survey. Check log files."),
              texts.end());
    EXPECT_EQ(texts.back(), "Tool and software have been reset.");
}

TEST_P(SurveyComm, NoLastStationRequestWithoutASurvey)
{
    // The qualified name calls the Reset of TQVState itself and ends the survey that Open started.
    // The station number is set again afterwards, so the missing survey is what the refusal can
    // rest on.
    h.tool.TQVState::Reset();
    h.tool.SetLastStationNumber(7);
    h.main.SurveyData = &h.survey;
    const std::size_t before = link->HostBytes().size();

    EXPECT_FALSE(RequestLastGyroPacket(Link(), h.main));

    EXPECT_EQ(h.ProgressTexts().back(), "No gyro data to get. Start a measurement to get gyro data.");
    // An unchanged byte count shows that the refusal came before anything was sent to the tool.
    EXPECT_EQ(link->HostBytes().size(), before);
    EXPECT_FALSE(h.tool.IsWaitingForLastGyroData());
    EXPECT_EQ(h.EventCodes(), std::vector<IMainPresenter::EEvent>{IMainPresenter::EventRefreshViews});
}

INSTANTIATE_TEST_SUITE_P(Links, SurveyComm, ::testing::Values(ELink::Usb, ELink::Pty));

}  // namespace
