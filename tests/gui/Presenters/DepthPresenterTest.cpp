// The depth and increment edits of the main window, typed into with QtTest,
// with the compass window's read-only copies and the on-screen keypad.
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include "core/Settings/DisplaySettingsEx.h"
#include "gui/Forms/Compass.h"
#include "gui/Forms/DigitInput.h"
#include "gui/Presenters/DepthPresenter.h"
#include "gui/QtPlatform/QtUiDispatcher.h"
#include "platform/Regional.h"
#include "platform/UiServices.h"
#include "tests/support/TempDir.h"

namespace {

// Puts one presenter behind two sets of edits, the main window's and the compass window's. A test
// types into the first set with real key events and reads both back, so each check also covers the
// copying between them.
class DepthPresenterTest : public ::testing::Test {
protected:
    DepthPresenterTest()
    {
        auto* layout = new QVBoxLayout(&window);
        // The casts give the braced list a single element type. Adding the widgets to the layout
        // makes the window their parent, so it deletes them and the raw pointers below need no
        // delete.
        for (QWidget* w : {static_cast<QWidget*>(depthEdit), static_cast<QWidget*>(incrementEdit),
                           static_cast<QWidget*>(upDown), static_cast<QWidget*>(autoUp),
                           static_cast<QWidget*>(autoDown), static_cast<QWidget*>(other)})
            layout->addWidget(w);
        // Sibling radio buttons exclude each other, so a test changes the direction by checking
        // the other button alone.
        autoUp->setChecked(true);
        presenter.BindMainControls(incrementEdit, depthEdit, upDown, autoUp, autoDown);
        presenter.AddDepthEdits(compass.DepthIncrementEdit, compass.CurrentDepthEdit);
        window.show();
        window.activateWindow();
        // Focus events need an active window. The result is kept so that a test which depends on
        // them can assert it first.
        focused = QTest::qWaitForWindowActive(&window, 60000);
    }

    // Replaces the edit's text by typing, as the operator does, then leaves it.
    void Type(QLineEdit* edit, const QString& text, bool leave = true)
    {
        // The presenter sees each text on the way: typing 180 gives an empty text, then 1, 18 and
        // 180. With leave false the edit keeps the focus, which shows what happens before the
        // operator moves on.
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
        if (leave) other->setFocus();
    }
    void ExpectShown(const std::string& depth, const std::string& increment)
    {
        EXPECT_EQ(depthEdit->text().toStdString(), depth);
        EXPECT_EQ(compass.CurrentDepthEdit->text().toStdString(), depth);
        EXPECT_EQ(incrementEdit->text().toStdString(), increment);
        EXPECT_EQ(compass.DepthIncrementEdit->text().toStdString(), increment);
    }

    // Members are built in this order and destroyed in reverse. The separator, the dispatcher and
    // the services are therefore in place before the presenter is built and stay until after it is
    // gone.
    qvp::TDecimalSeparatorOverride dot{'.'};
    qvp::TQtUiDispatcher dispatcher;
    qvp::TUiServicesScope services{&dispatcher, nullptr};
    TTempDir dir;
    TDisplaySettingsEx display;
    TDepthPresenter presenter{display};
    QWidget window;
    QLineEdit* depthEdit = new QLineEdit;
    QLineEdit* incrementEdit = new QLineEdit;
    QSpinBox* upDown = new QSpinBox;
    QRadioButton* autoUp = new QRadioButton("Increment Up");
    QRadioButton* autoDown = new QRadioButton("Increment Down");
    QLineEdit* other = new QLineEdit;
    TCompass compass{nullptr, dir.Path().string()};
    bool focused = false;
};

TEST_F(DepthPresenterTest, StepsByTheIncrementWithinTheLimits)
{
    ExpectShown("30", "30");
    for (const double expected : {60.0, 90.0, 120.0}) {
        presenter.StepDepth();
        EXPECT_EQ(presenter.Depth(), expected);
    }
    ExpectShown("120", "30");

    Type(depthEdit, "30");
    autoDown->setChecked(true);
    presenter.StepDepth();
    // 30 less 30 gives 0, and the next step down stays there instead of going negative.
    EXPECT_EQ(presenter.Depth(), 0.0);
    presenter.StepDepth();
    EXPECT_EQ(presenter.Depth(), 0.0);
    ExpectShown("0", "30");

    Type(depthEdit, "999990");
    autoUp->setChecked(true);
    presenter.StepDepth();
    // 999990 plus 30 would be 1000020, so the step stops at the upper limit.
    EXPECT_EQ(presenter.Depth(), 999999.0);
    ExpectShown("999999", "30");
}

TEST_F(DepthPresenterTest, TheUpDownArrowsStepEitherWay)
{
    // One arrow press moves the depth by the increment of 30, not by one: up to 60, then down to
    // 30 and 0.
    upDown->stepUp();
    EXPECT_EQ(presenter.Depth(), 60.0);
    upDown->stepDown();
    upDown->stepDown();
    EXPECT_EQ(presenter.Depth(), 0.0);
    ExpectShown("0", "30");
    // The range reaches far below zero, so the lower limit of the depth comes from the presenter
    // and not from the spin box.
    EXPECT_EQ(upDown->minimum(), -9999999);
    EXPECT_EQ(upDown->maximum(), 9999999);
}

TEST_F(DepthPresenterTest, TypedValuesAreClampedAndShownAtOnce)
{
    // The edit still has the focus here, so the clamp from 12000 to 9999 must show without waiting
    // for the operator to leave.
    Type(incrementEdit, "12000", false);
    EXPECT_EQ(presenter.Increment(), 9999.0);
    ExpectShown("30", "9999");
    Type(depthEdit, "-5", false);
    EXPECT_EQ(presenter.Depth(), 0.0);
    EXPECT_EQ(depthEdit->text(), "0");
}

TEST_F(DepthPresenterTest, TextThatIsNotANumberIsIgnoredAndRestoredOnLeaving)
{
    ASSERT_TRUE(focused) << "the window must be active for focus changes";
    Type(depthEdit, "45");
    Type(depthEdit, "abc", false);
    EXPECT_EQ(presenter.Depth(), 45.0);
    EXPECT_EQ(depthEdit->text(), "abc");
    // The text that is no number stays only where it was typed; the copy goes on showing the last
    // accepted depth.
    EXPECT_EQ(compass.CurrentDepthEdit->text(), "45");
    other->setFocus();
    EXPECT_EQ(depthEdit->text(), "45");
}

TEST_F(DepthPresenterTest, AnEmptyEditKeepsTheValue)
{
    // Typing an empty text only presses Delete, so the presenter sees the edit go empty and must
    // not read that as 0.
    Type(incrementEdit, "", false);
    EXPECT_EQ(presenter.Increment(), 30.0);
    other->setFocus();
    EXPECT_EQ(incrementEdit->text(), "30");
}

TEST_F(DepthPresenterTest, InFeetTheDepthIsGivenInMetres)
{
    display.SetDisplayOptions(2, false, true, false);
    Type(depthEdit, "328.08398950132");
    EXPECT_EQ(depthEdit->text(), "328.08398950132");
    // 328.08398950132 ft times 0.3048 is 100 m. The typed text itself is left as it is, not cut to
    // two decimals.
    EXPECT_NEAR(presenter.GetCurrentDepth(), 100.0, 1e-9);
}

// A change of the display's unit moves neither value: each is shown in the
// new unit at the display precision and read where it was. A value typed
// then is in the new unit; a step adds the two whatever their units.
TEST_F(DepthPresenterTest, AChangeOfTheDisplayUnitMovesNoDepth)
{
    Type(depthEdit, "180");
    Type(incrementEdit, "10");
    display.SetDisplayOptions(2, true, false, false);
    presenter.FollowDisplayUnit();
    ExpectShown("590.55", "32.81");
    // Compared exactly, because reading the shown 590.55 ft back would give 179.99964 m.
    EXPECT_EQ(presenter.GetCurrentDepth(), 180.0);

    Type(incrementEdit, "5");
    presenter.StepDepth();
    // 5 ft is 1.524 m, so 180 m becomes 181.524 m, which is 595.55 ft when shown.
    EXPECT_NEAR(presenter.GetCurrentDepth(), 181.524, 1e-12);
    ExpectShown("595.55", "5");

    display.SetDisplayOptions(2, true, false, true);
    presenter.FollowDisplayUnit();
    EXPECT_EQ(depthEdit->text().toStdString(), "181.52");
    EXPECT_EQ(incrementEdit->text().toStdString(), "1.52");
    Type(depthEdit, "200");
    presenter.StepDepth();
    // The step adds the full 1.524 m and not the 1.52 on display.
    EXPECT_NEAR(presenter.GetCurrentDepth(), 201.524, 1e-12);
    ExpectShown("201.52", "1.52");

    // A program started in feet reads the start values and typed ones in feet.
    TDisplaySettingsEx feet;
    // The unit is set before the presenter is built, so its start value of 30 counts as feet,
    // which is 9.144 m.
    feet.SetDisplayOptions(2, true, false, false);
    TDepthPresenter started{feet};
    EXPECT_NEAR(started.GetCurrentDepth(), 30 * 0.3048, 1e-12);
    EXPECT_EQ(started.DepthText(), "30");
}

// A text the presenter writes is never taken back as typed, even where the
// edit's character limit cuts it: the depth stays where it was typed.
TEST_F(DepthPresenterTest, AShownTextCutByTheEditIsNotTakenAsTyped)
{
    depthEdit->setMaxLength(7);
    Type(depthEdit, "180");
    display.SetDisplayOptions(5, true, false, false);
    presenter.FollowDisplayUnit();
    EXPECT_EQ(depthEdit->text().toStdString(), "590.551");  // "590.55118" cut by the limit
    // Taken as typed, the cut text of 590.551 ft would have moved the depth to about 179.99994 m.
    EXPECT_EQ(presenter.GetCurrentDepth(), 180.0);
    display.SetDisplayOptions(2, true, false, true);
    presenter.FollowDisplayUnit();
    EXPECT_EQ(depthEdit->text().toStdString(), "180");
    EXPECT_EQ(presenter.GetCurrentDepth(), 180.0);
}

// The program takes the presenter down before its window: the box that had
// the focus loses it afterwards, and nothing calls into the presenter gone.
TEST_F(DepthPresenterTest, AnEditLeftAfterThePresenterIsGoneKeepsItsText)
{
    // Children of the window, so they outlive the presenter that is bound to them below.
    auto* depth = new QLineEdit(&window);
    auto* increment = new QLineEdit(&window);
    window.layout()->addWidget(depth);
    window.layout()->addWidget(increment);
    depth->show();
    increment->show();
    auto closing = std::make_unique<TDepthPresenter>(display);
    // The spin box and the radio buttons are optional: a presenter can be bound to the two edits
    // alone.
    closing->BindMainControls(increment, depth, nullptr, nullptr, nullptr);
    Type(depth, "12.", false);
    ASSERT_TRUE(depth->hasFocus());
    ASSERT_EQ(depth->text(), "12.");  // as typed while the box has the focus
    closing.reset();
    other->setFocus();
    ASSERT_FALSE(depth->hasFocus());
    EXPECT_EQ(depth->text(), "12.");
}

// Typed key by key, the decimal separator is kept until the decimals follow.
TEST_F(DepthPresenterTest, UnderACommaLocaleTypedAndKeypadValuesAreBothTaken)
{
    // Overrides the fixture's point until the end of this test.
    qvp::TDecimalSeparatorOverride comma(',');
    Type(depthEdit, "12,5");
    EXPECT_EQ(presenter.Depth(), 12.5);
    ExpectShown("12,5", "30");

    TDigitInput keypad(nullptr);
    keypad.SetTarget(&window);
    incrementEdit->setFocus();
    ASSERT_EQ(window.focusWidget(), incrementEdit);
    // The keypad holds its value with a point even under a comma locale. The click must still
    // deliver 12.5 to the edit that has the window's focus, and the compass copy then shows it
    // with a comma.
    keypad.ValueEdit->setText("12.5");
    QTest::mouseClick(keypad.UpateActiveEditBtn, Qt::LeftButton);
    EXPECT_EQ(presenter.Increment(), 12.5);
    EXPECT_EQ(compass.DepthIncrementEdit->text(), "12,5");
}

TEST_F(DepthPresenterTest, AStepFromAWorkerThreadRunsOnceOnTheUserInterfaceThread)
{
    // A promise takes a value only once, so a second change of the text would throw. That makes
    // this a check for a single step as well as for the thread.
    std::promise<std::thread::id> stepped;
    QObject::connect(compass.CurrentDepthEdit, &QLineEdit::textChanged, compass.CurrentDepthEdit,
                     [&] { stepped.set_value(std::this_thread::get_id()); });
    // The worker's step is carried out by this thread, so simply waiting for the future would
    // never end. The loop runs the queued calls until the worker is done.
    std::future<void> done = std::async(std::launch::async, [this] { presenter.StepDepth(); });
    while (done.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) dispatcher.RunQueuedCalls();
    done.get();
    EXPECT_EQ(presenter.Depth(), 60.0);
    EXPECT_EQ(stepped.get_future().get(), std::this_thread::get_id());
    ExpectShown("60", "30");
}

TEST_F(DepthPresenterTest, AStepRefusedWhileClosingLeavesTheDepth)
{
    dispatcher.Shutdown();
    // No queued calls are run here, so the step has to return by itself once the dispatcher has
    // shut down.
    std::async(std::launch::async, [this] { presenter.StepDepth(); }).get();
    EXPECT_EQ(presenter.Depth(), 30.0);
}

// A measurement began at 180 m (or 180 ft). After it the depth steps on
// unless the operator gave another meanwhile, typed or by the arrows: that
// one stays, and the operator is told when giving it and at the step, in
// the display's unit and precision.
struct TDuringMeasurementCase {
    // Becomes the end of the test's name, so it must be unique and made of characters that
    // GoogleTest allows there.
    const char* name;
    bool metric;
    const char* typed;  // "" for none; "^" for the up arrow
    const char* shownAfter;
    std::vector<std::string> told;
};

class DepthDuringMeasurement : public DepthPresenterTest,
                               public ::testing::WithParamInterface<TDuringMeasurementCase> {};

TEST_P(DepthDuringMeasurement, TheGivenDepthStaysForTheNextStationAndIsTold)
{
    const TDuringMeasurementCase& c = GetParam();
    display.SetMetric(c.metric);
    display.SetPrecision(2);
    presenter.FollowDisplayUnit();
    std::vector<std::pair<std::string, std::string>> told;
    presenter.SetTeller([&](const std::string& line, const std::string& detail) { told.emplace_back(line, detail); });
    std::optional<double> held;
    // The presenter asks through this function, so filling or clearing held starts or ends a
    // measurement without another call. An empty value means that none runs.
    presenter.SetMeasurementDepth([&] { return held; });
    Type(depthEdit, "180");
    EXPECT_TRUE(told.empty()) << "no measurement runs";
    held = presenter.GetCurrentDepth();

    // The typed text passes through several numbers, such as 5 and 50 on the way to 500, yet the
    // expected list holds just one line for the whole entry.
    if (std::string(c.typed) == "^") upDown->stepUp();
    else if (*c.typed) Type(depthEdit, c.typed);
    // Gets the depth the measurement began at, to compare with the present one. Unchanged, 180
    // steps to 210; after the up arrow it is 210 already and must not go on to 240.
    presenter.StepDepthAfterMeasurement(*held);
    held.reset();

    EXPECT_EQ(depthEdit->text().toStdString(), c.shownAfter);
    EXPECT_EQ(compass.CurrentDepthEdit->text().toStdString(), c.shownAfter);
    std::vector<std::string> lines;
    for (const auto& [line, detail] : told) {
        lines.push_back(line);
        EXPECT_FALSE(detail.empty()) << line;
    }
    // Compares the number and order of the lines too, so an extra message fails the case. Of the
    // details only their presence is checked.
    EXPECT_EQ(lines, c.told);
}

// Retyping the same 180 counts as no change, so that case steps on and tells nothing. In the feet
// case the edit keeps 500.5 as typed, while the messages write 500.50 at the display's precision.
INSTANTIATE_TEST_SUITE_P(
    Edits, DepthDuringMeasurement,
    ::testing::Values(
        TDuringMeasurementCase{"none", true, "", "210", {}},
        TDuringMeasurementCase{"sameRetyped", true, "180", "210", {}},
        TDuringMeasurementCase{"typedMetres",
                               true,
                               "500",
                               "500",
                               {"Next station at 500.00 m; this one stays at 180.00 m.",
                                "Station taken at 180.00 m; next at 500.00 m as given."}},
        TDuringMeasurementCase{"typedFeet",
                               false,
                               "500.5",
                               "500.5",
                               {"Next station at 500.50 ft; this one stays at 180.00 ft.",
                                "Station taken at 180.00 ft; next at 500.50 ft as given."}},
        TDuringMeasurementCase{"upArrow",
                               true,
                               "^",
                               "210",
                               {"Next station at 210.00 m; this one stays at 180.00 m.",
                                "Station taken at 180.00 m; next at 210.00 m as given."}}),
    [](const ::testing::TestParamInfo<TDuringMeasurementCase>& info) { return info.param.name; });

}  // namespace
