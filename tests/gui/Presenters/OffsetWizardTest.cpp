// The offset wizard against the simulated tool on a pseudo-terminal, through
// the program's own communicator, with the steady clock ten times fast. The
// tool lies horizontal in chosen poses; the synthetic generator says what
// the accelerometer reads and what tool face that is, apart from the
// program's processing.
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "core/Connections/ActiveConnection.h"
#include "core/Connections/Communicator.h"
#include "core/Settings/OffsetSettings.h"
#include "core/Tool/QVTool.h"
#include "gui/QtPlatform/QtUiDispatcher.h"
#include "gui/Settings/SetOffset.h"
#include "platform/MessageBoxCodes.h"
#include "platform/UiServices.h"
#include "tests/gui/Forms/WindowChecks.h"
#include "tests/sim/lib/SimPackets.h"
#include "tests/sim/lib/SimTool.h"
#include "tests/sim/synth/SimSynthGyro.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/FakeD2XXDriver.h"
#include "tests/support/ScaledClock.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/SimLink.h"
#include "tests/support/TempDir.h"

namespace {

// Multiply by it to turn degrees into radians, divide to go back. The stored offsets and the
// generator's angles are in radians, while the wizard's edits show degrees, so comparisons between
// them pass through this factor.
constexpr double Deg = std::numbers::pi / 180.0;

// Only tool face and inclination vary between the tests. Azimuth and latitude are held fixed, so a
// change in a reading comes from the two arguments alone.
qvsim::TSynthPose Horizontal(double toolFaceDeg, double inclinationDeg = 90.0)
{
    qvsim::TSynthPose pose;
    pose.inclinationDeg = inclinationDeg;
    pose.azimuthDeg = 60.0;
    pose.toolFaceDeg = toolFaceDeg;
    pose.latitudeDeg = 52.0;
    return pose;
}

// How far apart two angles in degrees are, the short way round (the program
// gives tool faces in (-180, 180], the generator in [0, 360)).
double AngleApart(double a, double b)
{
    // The remainder removes whole turns and the minimum picks the shorter arc. For -93 and 267 the
    // difference is 360, which leaves 0; for 359.9 and 0.1 it is 359.8, which gives 0.2.
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

// Holds both ends of the link and the offsets that the wizards write to. A measuring test enters a
// survey, opens a wizard, then repeats two steps: queue a pose, click the button that requests it.
// The offsets belong to the fixture and not to the wizard, so they outlast each window.
class OffsetWizard : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The simulated end must be serving before the program's connection is opened against it.
        // A failed connect is fatal here, and the test body is then not run.
        served = std::make_unique<TSimLink>(sim);
        link = std::make_unique<TActiveConnection>(commLog.Log());
        ASSERT_TRUE(served->Connect(*link));
        sim.SetCalibrationRecord(cal.RecordBytes());
        // The tool is given the serial number of the same calibration whose record the simulator
        // holds, so both sides describe one instrument.
        tool.SetDigest(cal.serial, 2.1, 3.0, 10.0, 0, 0xFFFFFFFF, 0);
    }
    void TearDown() override
    {
        // The program's end goes first, while the simulator is still there to talk to; only then
        // is the serving side stopped.
        link.reset();
        if (served) served->Stop();
    }
    ICommunicator& Link() { return link->GetCommunicator(); }
    // The tool's calibration read from the simulated tool, then a wireline
    // survey with binary packets.
    void ToSurvey()
    {
        // The calibration is loaded before the survey starts and before either end changes to
        // binary.
        ASSERT_TRUE(tool.LoadCalibration(Link()));
        tool.StartSurvey(true);
        // Both ends have to change together: this sets the program's reading side, and the next
        // call takes the simulated tool out of terminal mode.
        Link().SetReadBinary();
        sim.SetTerminalMode(false);
    }
    // The generator's answer for the pose; the tool reads it at the next request.
    qvsim::TSynthStation QueuePose(const qvsim::TSynthPose& pose)
    {
        // Queued packet and returned station come from the same calibration and pose, so the
        // station is the expected answer for that packet. Call this before the click that asks for
        // a reading.
        sim.QueueAccel(qvsim::SynthAccel(cal, pose));
        return qvsim::MakeSyntheticStation(cal, pose);
    }
    std::unique_ptr<TSetOffset> Open(int mode)
    {
        // Every wizard gets the same tool, offsets and link, so a second one opened in the same
        // test sees what the first one stored. It is shown without a modal loop, which leaves the
        // test free to drive it.
        auto wizard = std::make_unique<TSetOffset>(nullptr, tool, offsets, Link(), mode);
        wizard->show();
        return wizard;
    }
    static QPushButton* Button(QWidget& window, const char* name)
    {
        // Widgets are looked up by Qt object name. A wrong name records a failure and returns
        // null, which Click checks before using the button.
        auto* button = window.findChild<QPushButton*>(QString::fromUtf8(name));
        EXPECT_NE(button, nullptr) << name;
        return button;
    }
    static std::string EditText(QWidget& window, const char* name)
    {
        auto* edit = window.findChild<QLineEdit*>(QString::fromUtf8(name));
        EXPECT_NE(edit, nullptr) << name;
        return edit ? edit->text().toStdString() : std::string();
    }
    static void Click(QWidget& window, const char* name)
    {
        // A real mouse event is sent instead of calling the slot, so a disabled button ignores it
        // as it would for an operator.
        if (QPushButton* button = Button(window, name)) QTest::mouseClick(button, Qt::LeftButton);
    }

    // Members are built in this order and destroyed in reverse, so the order matters: the scaled
    // clock covers everything below it, and each object that refers to another, such as the
    // services scope, the driver override or the connection with its log, comes after it.
    TScaledClock fast{0.1};
    qvp::TQtUiDispatcher dispatcher;
    TScriptedDialogs messages;
    qvp::TUiServicesScope services{&dispatcher, &messages};
    qvp::TFakeD2XXDriver driver;  // no USB device
    qvp::TD2XXDriverOverride useDriver{driver};
    qvsim::TSimTool sim;
    std::unique_ptr<TSimLink> served;
    TTempDir folder;
    TCapturedLog commLog;
    TQVTool tool{(folder.Path() / "data").string()};
    TOffsetSettings offsets;
    std::unique_ptr<TActiveConnection> link;
    const qvsim::TSynthCalibration cal = qvsim::ExampleToolCalibration();
};

// The four positions in the order the operator measures them, each with the
// button that stores its reading.
struct TPosition {
    const char* button;
    const char* edit;
    // The tool face this position would read if the offset were zero. A measured reading is this
    // angle plus the offset, modulo a full turn.
    double positionDeg;
};
constexpr TPosition Positions[] = {
    {"WirelineToolFaceUpBtn", "WirelineToolFaceUpEdit", 0.0},
    {"WirelineToolFaceRightBtn", "WirelineToolFaceRightEdit", 90.0},
    {"WirelineToolFaceDownBtn", "WirelineToolFaceDownEdit", 180.0},
    {"WirelineToolFaceLeftBtn", "WirelineToolFaceLeftEdit", 270.0},
};

// Each reading is the position plus the offset: 7.5, 97.5, 187.5 and 277.5 for the first case.
// With the positions taken out, all four agree on 7.5. The case of -3 puts the first reading just
// below the zero crossing.
TEST_F(OffsetWizard, FourToolFaceReadingsSetTheOffsetBetweenTheTools)
{
    ToSurvey();
    struct TCase {
        double offsetDeg;
        const char* expected;
    };
    for (const TCase c : {TCase{7.5, "7.50"}, TCase{-3.0, "-3.00"}}) {
        SCOPED_TRACE(c.expected);
        // The offsets outlive the wizard, so without this the second case would start with the
        // first one's four samples and offset.
        offsets.GetToolFace().ResetDefaults();
        auto wizard = Open(TSetOffset::ToolFaceMode);
        Click(*wizard, "SelectWirelineBtn");
        ASSERT_EQ(wizard->PageControl->currentWidget(), wizard->WirelineToolFaceTabSheet);
        for (const TPosition& p : Positions) {
            SCOPED_TRACE(p.button);
            const qvsim::TSynthStation truth = QueuePose(Horizontal(p.positionDeg + c.offsetDeg));
            Click(*wizard, p.button);
            const double shown = std::stod(EditText(*wizard, p.edit));
            // Compared round the circle, because the left position at offset -3 is 267 to the
            // generator and -93 to the program. The tolerance leaves room for the edit's two
            // decimals.
            EXPECT_LE(AngleApart(shown, truth.gravityToolFace / Deg), 0.01)
                << shown << " shown, " << truth.gravityToolFace / Deg << " generated";
        }
        // The mean is already shown once the readings are in; the click on the next line is what
        // puts it in force.
        EXPECT_EQ(EditText(*wizard, "WirelineToolFaceEdit"), c.expected);
        Click(*wizard, "WirelineToolFaceSetBtn");
        EXPECT_EQ(offsets.GetToolFace().OffsetText(), c.expected);
        EXPECT_EQ(wizard->CurrentOffsetEdit->text().toStdString(), c.expected);
        EXPECT_NEAR(offsets.GetToolFace().GetOffset(), c.offsetDeg * Deg, 0.01 * Deg);
        ExpectReadable(*wizard);
        if (c.offsetDeg == 7.5) SaveScreenshot(*wizard, "offset_wizard_tool_face_measured");
    }
    EXPECT_EQ(messages.AskedCount(), 0u);
}

// The readings 357 and 177 both mean -3 once 0 and 180 are taken out. A plain mean of 357 and -3
// would give 177, so the averaging has to respect the wrap at a full turn.
TEST_F(OffsetWizard, UpAndDownAloneGiveTheirCircularMean)
{
    ToSurvey();
    auto wizard = Open(TSetOffset::ToolFaceMode);
    Click(*wizard, "SelectWirelineBtn");
    QueuePose(Horizontal(357.0));
    Click(*wizard, "WirelineToolFaceUpBtn");
    QueuePose(Horizontal(177.0));
    Click(*wizard, "WirelineToolFaceDownBtn");
    EXPECT_EQ(EditText(*wizard, "WirelineToolFaceRightEdit"), "Not Set");
    Click(*wizard, "WirelineToolFaceSetBtn");
    EXPECT_EQ(offsets.GetToolFace().OffsetText(), "-3.00");
}

TEST_F(OffsetWizard, InclinationReadingsAveragePlainlyAndSurviveReopening)
{
    ToSurvey();
    {
        auto wizard = Open(TSetOffset::InclinationMode);
        Click(*wizard, "SelectWirelineBtn");
        ASSERT_EQ(wizard->PageControl->currentWidget(), wizard->WirelineInclinTabSheet);
        const qvsim::TSynthStation one = QueuePose(Horizontal(30.0, 88.0));
        Click(*wizard, "WirelineInclinOneOffsetBtn");
        EXPECT_NEAR(std::stod(EditText(*wizard, "WirelineInclinOneEdit")), one.inclination / Deg, 0.01);
        // Cancelling closes the window but does not discard the sample, which already lies in the
        // shared offsets.
        wizard->CancelActionExecute();
    }
    auto wizard = Open(TSetOffset::InclinationMode);
    EXPECT_EQ(wizard->PageControl->currentWidget(), wizard->SelectionTabSheet);
    EXPECT_NE(EditText(*wizard, "WirelineInclinOneEdit"), "Not Set");
    Click(*wizard, "SelectWirelineBtn");
    QueuePose(Horizontal(30.0, 92.0));
    Click(*wizard, "WirelineInclinThreeOffsetBtn");
    Click(*wizard, "WirelineSetInclinationOffsetBtn");
    // ONE and THREE only: their mean, as the edit showed it.
    EXPECT_EQ(wizard->CurrentOffsetEdit->text().toStdString(), "90.00");
    // An unmeasured position is left out of the mean. Counted as zero, it would turn 88 and 92
    // into 60 instead of 90.
    EXPECT_EQ(EditText(*wizard, "WirelineInclinTwoEdit"), "Not Set");
    SaveScreenshot(*wizard, "offset_wizard_inclination_measured");
}

TEST_F(OffsetWizard, ASilentToolStoresNothingAndSaysSo)
{
    ToSurvey();
    // An offset and one older sample are put in place first, so the test can show that a failed
    // reading leaves both alone. Sample 2 is the one the Down edit shows.
    ASSERT_TRUE(offsets.SetToolFaceOffsetText("4"));
    offsets.GetToolFace().SetSample(2, 10 * Deg);
    auto wizard = Open(TSetOffset::ToolFaceMode);
    Click(*wizard, "SelectWirelineBtn");
    qvsim::TSimPacketFault silent;
    silent.silent = true;
    sim.SetFault(qvsim::ESimPacket::Accel, silent);
    // The answer is lined up before the click, since the message box comes up while the click is
    // being handled.
    messages.Press(qvp::answer::Ok);
    Click(*wizard, "WirelineToolFaceUpBtn");

    ASSERT_EQ(messages.AskedCount(), 1u);
    EXPECT_EQ(messages.Asked()[0].Text, "Could Not Get Accel Packet");
    EXPECT_EQ(EditText(*wizard, "WirelineToolFaceUpEdit"), "Not Set");
    EXPECT_EQ(EditText(*wizard, "WirelineToolFaceDownEdit"), "10.00");
    EXPECT_EQ(offsets.GetToolFace().OffsetText(), "4.00");
}

// The survey is started by hand because ToSurvey would load the calibration. The simulator holds
// the record, but the tool object never reads it here.
TEST_F(OffsetWizard, AReadingThatCannotBeCalibratedStoresNothing)
{
    // No calibration loaded: the reading arrives but gives no angles.
    tool.StartSurvey(true);
    Link().SetReadBinary();
    sim.SetTerminalMode(false);
    auto wizard = Open(TSetOffset::InclinationMode);
    Click(*wizard, "SelectWirelineBtn");
    QueuePose(Horizontal(0.0));
    messages.Press(qvp::answer::Ok);
    Click(*wizard, "WirelineInclinOneOffsetBtn");
    ASSERT_EQ(messages.AskedCount(), 1u);
    EXPECT_EQ(messages.Asked()[0].Text, "Could Not Calibrate Accel Packet: nothing was stored.");
    EXPECT_FALSE(TOffsetValue::IsSet(offsets.GetInclination().GetSample(1)));
}

TEST_F(OffsetWizard, OutsideASurveyOnlyTheManualPathIsOffered)
{
    for (const int mode : {TSetOffset::InclinationMode, TSetOffset::ToolFaceMode}) {
        SCOPED_TRACE(mode);
        auto wizard = Open(mode);
        EXPECT_FALSE(wizard->SelectWirelineBtn->isEnabled());
        EXPECT_TRUE(wizard->SelectManuallyBtn->isEnabled());
        const bool toolFace = mode == TSetOffset::ToolFaceMode;
        EXPECT_EQ(wizard->windowTitle().toStdString(), toolFace ? "Set Tool Face Offset" : "Set Inclination Offset");
        EXPECT_EQ(wizard->SelectionLabel->text().toStdString(),
                  toolFace ? "Select how to set tool face offset." : "Select how to set inclin offset.");
        EXPECT_EQ(wizard->CurrentOffsetLabel->text().toStdString(),
                  toolFace ? "Current ToolFace Offset" : "Current Inclin Offset");
        EXPECT_EQ(wizard->CurrentOffsetEdit->text().toStdString(), "Not Set");
        ExpectReadable(*wizard);
        // A disabled button's caption is drawn grey, an enabled one's black:
        // probe the captions' middles in the grab.
        const QImage image = SaveScreenshot(*wizard, toolFace ? "offset_wizard_selection_tool_face"
                                                              : "offset_wizard_selection_inclination");
        // Maps a widget's middle into the wizard's coordinates, which are those of the grabbed
        // image.
        const auto centre = [&](QWidget* w) { return w->mapTo(wizard.get(), w->rect().center()); };
        const QPoint manual = centre(wizard->SelectManuallyBtn);
        const QPoint wireline = centre(wizard->SelectWirelineBtn);
        EXPECT_GT(CountNear(image, manual.x(), manual.y(), 12, Qt::black), 0);
        EXPECT_EQ(CountNear(image, wireline.x(), wireline.y(), 30, Qt::black), 0);
        // The click lands on a disabled button, so the page must stay as it was.
        Click(*wizard, "SelectWirelineBtn");
        EXPECT_EQ(wizard->PageControl->currentWidget(), wizard->SelectionTabSheet);
    }
}

TEST_F(OffsetWizard, SettingTheMeanOfNoReadingsKeepsTheOffsetInForce)
{
    ToSurvey();
    struct TCase {
        int mode;
        const char* setButton;
        // Points into the fixture's offsets, so it shows the value in force after the wizard has
        // changed it.
        const TOffsetValue* value;
    };
    for (const TCase& c : {TCase{TSetOffset::InclinationMode, "WirelineSetInclinationOffsetBtn", &offsets.GetInclination()},
                           TCase{TSetOffset::ToolFaceMode, "WirelineToolFaceSetBtn", &offsets.GetToolFace()}}) {
        SCOPED_TRACE(c.setButton);
        auto wizard = Open(c.mode);
        Click(*wizard, "SelectManuallyBtn");
        wizard->ManualOffsetEdit->setText("4");
        Click(*wizard, "ManualSetAsOffsetBtn");
        ASSERT_EQ(wizard->CurrentOffsetEdit->text().toStdString(), "4.00");
        // Returns to the selection page, where the wireline button is; the typed 4 remains in
        // force.
        wizard->BackActionExecute();
        Click(*wizard, "SelectWirelineBtn");
        ASSERT_NE(wizard->PageControl->currentWidget(), wizard->SelectionTabSheet);
        // No sample has been taken, so there is no mean to apply and the typed offset must remain.
        Click(*wizard, c.setButton);
        EXPECT_EQ(wizard->CurrentOffsetEdit->text().toStdString(), "4.00");
        EXPECT_NEAR(c.value->GetOffset(), 4 * Deg, 1e-12);
    }
}

// No survey is started, as the manual path needs none.
TEST_F(OffsetWizard, ATypedOffsetIsSetAtOnceAndGarbageIsIgnored)
{
    auto wizard = Open(TSetOffset::ToolFaceMode);
    Click(*wizard, "SelectManuallyBtn");
    ASSERT_EQ(wizard->PageControl->currentWidget(), wizard->ManualTabSheet);
    EXPECT_EQ(wizard->ManualLabel->text().toStdString(), "Manually set the tool face offset.");
    EXPECT_EQ(wizard->ManualSetAsOffsetBtn->text().toStdString(), "Set As Tool Face Offset");
    wizard->ManualOffsetEdit->setText("-2.5");
    Click(*wizard, "ManualSetAsOffsetBtn");
    EXPECT_EQ(wizard->CurrentOffsetEdit->text().toStdString(), "-2.50");
    EXPECT_NEAR(offsets.GetToolFace().GetOffset(), -2.5 * Deg, 1e-12);
    // The typed text is rewritten in the two-decimal form of the stored value, so "-2.5" comes
    // back as "-2.50".
    EXPECT_EQ(wizard->ManualOffsetEdit->text().toStdString(), "-2.50");
    ExpectReadable(*wizard);
    SaveScreenshot(*wizard, "offset_wizard_manual_tool_face");

    wizard->ManualOffsetEdit->setText("abc");
    Click(*wizard, "ManualSetAsOffsetBtn");
    EXPECT_EQ(wizard->CurrentOffsetEdit->text().toStdString(), "-2.50");
    // Setting the tool face must leave the other offset untouched, although both live in the same
    // settings object.
    EXPECT_FALSE(TOffsetValue::IsSet(offsets.GetInclination().GetAppliedValue()));
    wizard->BackActionExecute();
    EXPECT_EQ(wizard->PageControl->currentWidget(), wizard->SelectionTabSheet);
    wizard->DoneActionExecute();
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
}

}  // namespace
