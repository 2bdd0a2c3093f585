/*
 * Checks two scope guards: one restores a window's placement from FormStates.ini in a given folder
 * when it is built and writes it back when it is destroyed, the other overrides the application's
 * cursor while it lives. The placement tests either let one guard write the file or write it by
 * hand, then build a guard over a window of known geometry and compare. The window is declared
 * before its guard, so the guard ends first and can still read it. The cursor tests share the
 * application's stack of override cursors and must leave it empty.
 */
#include <filesystem>
#include <stdexcept>
#include <string>

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include "core/common/IniFile.h"
#include "gui/ViewFramework/SaveCursor.h"
#include "gui/ViewFramework/SaveFormState.h"
#include "tests/support/TempDir.h"

namespace {

// A window as designed: name, position and size.
std::unique_ptr<QWidget> DesignedWindow(const char* name, QRect designed = QRect(100, 80, 400, 300))
{
    auto w = std::make_unique<QWidget>();
    w->setObjectName(QString::fromLatin1(name));
    w->move(designed.topLeft());
    w->resize(designed.size());
    return w;
}

// For a top-level window pos() counts the frame and size() does not, the same pair that move() and
// resize() take, so designed numbers compare directly.
QRect Placement(const QWidget& w) { return QRect(w.pos(), w.size()); }

}  // namespace

TEST(SaveFormState, PlacementSurvivesSaveAndLoad)
{
    TTempDir dir;
    {
        auto w = DesignedWindow("SurveyLogsView");
        TSaveFormState state(w.get(), dir.Path().string());
        EXPECT_EQ(Placement(*w), QRect(100, 80, 400, 300)) << "first opening keeps the designed place";
        // Building the guard only reads; the file appears when the scope below ends.
        EXPECT_FALSE(std::filesystem::exists(dir / "FormStates.ini"));
        w->move(37, 52);
        w->resize(640, 480);
    }
    // The bytes are compared whole, so the order of the keys counts too: Height comes before
    // Width.
    EXPECT_EQ(ReadFileBytes(dir / "FormStates.ini"), "[SurveyLogsView]\nLeft=37\nTop=52\nHeight=480\nWidth=640\n");

    auto again = DesignedWindow("SurveyLogsView");
    // Set before the guard is built, to show that restoring a placement also returns the window to
    // its normal state.
    again->setWindowState(Qt::WindowMaximized);
    TSaveFormState state(again.get(), dir.Path().string());
    EXPECT_EQ(Placement(*again), QRect(37, 52, 640, 480));
    EXPECT_EQ(again->windowState(), Qt::WindowNoState);
}

TEST(SaveFormState, FileWithoutTheWindowsSectionLeavesItWhereItWasDesigned)
{
    TTempDir dir;
    WriteFileBytes(dir / "FormStates.ini", "[MainForm]\nLeft=1\nTop=2\nHeight=3\nWidth=4\n");
    auto w = DesignedWindow("SurveyLogsView");
    {
        TSaveFormState state(w.get(), dir.Path().string());
        EXPECT_EQ(Placement(*w), QRect(100, 80, 400, 300));
        EXPECT_EQ(w->windowState(), Qt::WindowNoState);
    }
    // Closing adds this window's section and leaves the other one alone.
    const TIniFile ini(dir / "FormStates.ini");
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"MainForm", "SurveyLogsView"}));
    // The default of 0 differs from the stored 4, so a lost key would show.
    EXPECT_EQ(ini.ReadInteger("MainForm", "Width", 0), 4);
    EXPECT_EQ(ini.ReadInteger("SurveyLogsView", "Width", 0), 400);
}

TEST(SaveFormState, MissingOrDamagedKeysKeepTheCurrentValues)
{
    TTempDir dir;
    // Section and key match despite their lower case, so left gives 250. Top is no number, Width
    // is empty and Height is absent: these keep 80, 400 and 300.
    WriteFileBytes(dir / "FormStates.ini", "[surveylogsview]\nleft=250\nTop=abc\nWidth=\n");
    auto w = DesignedWindow("SurveyLogsView");
    TSaveFormState state(w.get(), dir.Path().string());
    EXPECT_EQ(Placement(*w), QRect(250, 80, 400, 300));
}

TEST(SaveFormState, AbsurdSizeFromTheFileIsKeptWithinTheScreens)
{
    TTempDir dir;
    WriteFileBytes(dir / "FormStates.ini", "[SurveyLogsView]\nHeight=2000000000\nWidth=-5\n");
    auto w = DesignedWindow("SurveyLogsView");
    TSaveFormState state(w.get(), dir.Path().string());
    QSize screens(0, 0);
    // expandedTo takes the larger width and the larger height separately, so the result bounds
    // every screen.
    for (const QScreen* s : QGuiApplication::screens()) screens = screens.expandedTo(s->virtualSize());
    // The designed height of 300 is allowed even where the screens are lower than that.
    EXPECT_LE(w->height(), std::max(screens.height(), 300));
    EXPECT_GE(w->width(), 0);
}

TEST(SaveFormState, UnwritableFolderIsIgnored)
{
    TTempDir dir;
    auto w = DesignedWindow("SurveyLogsView");
    const std::string missing = dir / "no/such/folder";
    // The explicit Save and the one at the guard's end both run inside the block, so neither may
    // throw.
    EXPECT_NO_THROW({
        TSaveFormState state(w.get(), missing);
        state.Save();
    });
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST(SaveFormState, WindowGoneBeforeTheGuardIsNotTouched)
{
    TTempDir dir;
    auto w = DesignedWindow("SurveyLogsView");
    auto state = std::make_unique<TSaveFormState>(w.get(), dir.Path().string());
    // The guard was given a bare pointer; once the window is gone it must neither read it nor
    // write a file.
    w.reset();
    EXPECT_NO_THROW(state.reset());
    EXPECT_FALSE(std::filesystem::exists(dir / "FormStates.ini"));
}

TEST(SaveCursor, ShowsTheCursorForTheScopeAndRestoresTheEarlierOne)
{
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        TSaveCursor busy;
        // Asserted, not expected, because the next line dereferences the pointer.
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            // Overrides nest: ending this one uncovers the wait cursor below it, not the plain
            // state.
            TSaveCursor cross{QCursor(Qt::CrossCursor)};
            EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
        }
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(SaveCursor, RestoresWhenTheScopeIsLeftByAnError)
{
    try {
        TSaveCursor busy;
        // Unwinding destroys the guard before the handler is entered, so the cursor is back by
        // then.
        throw std::runtime_error("read failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(SaveFormState, APlaceOffEveryScreenComesBackOnTheScreen)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    struct TCase {
        const char* what;
        int left, top;
    };
    // Remembered on a second screen that is gone, or dragged half out.
    const TCase cases[] = {{"left of every screen", -900, 40},
                           {"below every screen", 20, area.bottom() + 500},
                           {"half out on the right", area.right() - 100, area.top() + 10}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TTempDir dir;
        WriteFileBytes(dir / "FormStates.ini", "[SurveyLogsView]\nLeft=" + std::to_string(c.left) +
                                                   "\nTop=" + std::to_string(c.top) + "\nHeight=300\nWidth=400\n");
        auto w = DesignedWindow("SurveyLogsView");
        TSaveFormState state(w.get(), dir.Path().string());
        EXPECT_EQ(w->size(), QSize(400, 300));
        // The frame is checked, not just the client area, so the title bar and borders must fit as
        // well.
        EXPECT_TRUE(area.contains(w->frameGeometry())) << w->x() << "," << w->y();
    }
}
