// The terminal window offscreen on the program's tool thread, with the
// simulated tool behind the fake USB device on the manual clock: typed keys
// reach the tool through the queue, received text is shown by read mode, and
// the window's layout is probed in pixels where the design puts it.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QScreen>
#include <QClipboard>
#include <QFontInfo>
#include <QImage>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "core/ToolThread/QVToolThread.h"
#include "gui/Forms/TerminalWindow.h"
#include "gui/QtPlatform/QtUiDispatcher.h"
#include "platform/UiServices.h"
#include "tests/core/ToolThread/ToolHarness.h"
#include "tests/support/WireBytes.h"

namespace {

// The design's colours, as red, green and blue.
const QColor TypedKey(247, 247, 247);
const QColor TerminalText(239, 138, 98);
const QColor OtherText(103, 169, 207);

// Serves the user-interface thread (this one) until `condition` holds.
bool PumpUntil(const std::function<bool()>& condition)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QTest::qWait(1);
    }
    return true;
}

std::filesystem::path ArtefactDir()
{
    std::filesystem::path dir(QV_ARTEFACT_DIR);
    std::filesystem::create_directories(dir);
    return dir;
}

int CountPixels(const QImage& image, const QRect& area, const QColor& colour)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y).rgb() == colour.rgb()) ++count;
    return count;
}

class TerminalWindowTest : public ::testing::Test {
protected:
    TLinkClock clock{ELink::Usb};
    TToolHarness h;
    qvp::TQtUiDispatcher dispatcher;
    qvp::TUiServicesScope qtServices{&dispatcher, &h.progress.dialogs};
    TSimToolLink link{ELink::Usb};
    TTerminalWindow window{nullptr, nullptr};
    std::unique_ptr<TQVToolThread> thread;
    // A typed key goes out raw: behind its complement, but without the
    // command prefix the tool expects at its ready input.
    std::vector<std::string> rawKeys;

    void SetUp() override
    {
        // The thread is built with the window as its terminal, then the window learns of the thread.
        thread = std::make_unique<TQVToolThread>(h.main, &window, h.packetsLog, h.commLog);
        window.SetToolThread(thread.get());
        OnToolThread([this] {
            TConnectionManager& manager = thread->ConnectionManager();
            ASSERT_TRUE(manager.Reconnect());
            manager.GetActiveConnection().ConnectionState().SetDirect();
            manager.GetCommunicator().EnablePrefixedCommands();
            manager.GetCommunicator().EnableOnesComplement();
        });
        window.show();
        window.Terminal->setFocus();
    }
    void TearDown() override
    {
        // The owner's way out: the loop ends while this thread still serves it.
        thread->Terminate();
        EXPECT_TRUE(PumpUntil([this] { return thread->IsFinished(); }));
        window.SetToolThread(nullptr);
        thread.reset();
        EXPECT_EQ(link.sim.FramingErrors(), rawKeys);
    }
    void OnToolThread(const std::function<void()>& work)
    {
        ASSERT_TRUE(RunAsQueuedAction(*thread, work, PumpUntil));
    }
    std::string Text() const { return window.Terminal->toPlainText().toStdString(); }
    // The colour the text at `position` (0 = first character) was given.
    QColor ColourAt(int position) const
    {
        QTextCursor cursor(window.Terminal->document());
        cursor.setPosition(position);
        cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
        return cursor.charFormat().foreground().color();
    }
    int TextLength() const { return window.Terminal->document()->characterCount() - 1; }
    QImage Screen() { return window.grab().toImage(); }
    QRect TextArea() const
    {
        const QWidget* viewport = window.Terminal->viewport();
        return QRect(viewport->mapTo(&window, QPoint(0, 0)), viewport->size());
    }
};

TEST_F(TerminalWindowTest, ATypedKeyGoesToTheToolAndIsEchoedInHex)
{
    const std::size_t before = link.HostBytes().size();
    EXPECT_EQ(CountPixels(Screen(), TextArea(), TypedKey), 0);

    QTest::keyClick(window.Terminal, 'A');
    rawKeys = {"command 0x41 without prefix"};

    // The echo is there at once; the character itself never is.
    ASSERT_GE(Text().size(), 6u);
    EXPECT_EQ(Text().substr(Text().size() - 6), " 0x41 ");
    for (int i = TextLength() - 6; i < TextLength(); ++i) EXPECT_EQ(ColourAt(i), TypedKey) << i;
    EXPECT_GT(CountPixels(Screen(), TextArea(), TypedKey), 0);
    // The byte reaches the tool framed, through the queue.
    ASSERT_TRUE(PumpUntil([&] { return HasSequence(link.HostBytes(), Oc("A"), before); }));
    ASSERT_TRUE(PumpUntil([&] { return !link.sim.FramingErrors().empty(); }));
}

TEST_F(TerminalWindowTest, TypingWhileDisconnectedDoesNothing)
{
    OnToolThread([this] { thread->ConnectionManager().Disconnect(); });
    const std::size_t before = link.HostBytes().size();
    const std::string text = Text();

    QTest::keyClick(window.Terminal, 'B');
    QTest::keyClick(window.Terminal, Qt::Key_V, Qt::ControlModifier);

    EXPECT_EQ(Text(), text);
    EXPECT_FALSE(thread->HasItems());
    OnToolThread([] {});
    EXPECT_EQ(link.HostBytes().size(), before);
}

TEST_F(TerminalWindowTest, ReceivedTextIsShownByReadMode)
{
    QTest::mouseClick(window.ReadAsciiBtn, Qt::LeftButton);
    ASSERT_TRUE(thread->IsAsciiReadMode());
    window.AppendToolText("a\r\rb");
    EXPECT_EQ(Text(), "a\nb") << "one line end for the doubled CR";
    for (int i : {0, 2}) EXPECT_EQ(ColourAt(i), TerminalText) << i;
    EXPECT_GT(CountPixels(Screen(), TextArea(), TerminalText), 0);

    // Blank text changes nothing.
    window.AppendToolText(" \r\n\t ");
    window.AppendToolText("");
    EXPECT_EQ(Text(), "a\nb");

    QTest::mouseClick(window.ReadBinaryBtn, Qt::LeftButton);
    ASSERT_FALSE(thread->IsAsciiReadMode());
    window.AppendToolText("4C 63 00 01");
    window.AppendToolText("FF");
    EXPECT_EQ(Text(), "a\nb\n4C 63 00 01\nFF") << "each block on a line of its own";
    const int last = window.Terminal->document()->lastBlock().position();
    EXPECT_EQ(ColourAt(last), OtherText);
    EXPECT_GT(CountPixels(Screen(), TextArea(), OtherText), 0);
}

TEST_F(TerminalWindowTest, BytesThatAreNotUtf8AreEachShownAsACharacter)
{
    QTest::mouseClick(window.ReadAsciiBtn, Qt::LeftButton);
    window.AppendToolText("21\xB0" "C \xC2\xB0 \xE2\x82");
    EXPECT_EQ(window.Terminal->toPlainText(), QString::fromUtf8("21\u00B0C \u00B0 \u00E2\u0082"));
}

TEST_F(TerminalWindowTest, TheModeButtonsOnlyChangeTheLinksFlags)
{
    const std::size_t before = link.HostBytes().size();
    QTest::mouseClick(window.DisableOnesComplementBtn, Qt::LeftButton);
    EXPECT_FALSE(thread->ConnectionManager().GetCommunicator().Modes().IsOnesComplement());
    QTest::mouseClick(window.EnableOnesComplementBtn, Qt::LeftButton);
    EXPECT_TRUE(thread->ConnectionManager().GetCommunicator().Modes().IsOnesComplement());
    EXPECT_EQ(link.HostBytes().size(), before);
}

TEST_F(TerminalWindowTest, CopyTextAndAltCCopyTheSelection)
{
    QTest::mouseClick(window.ReadAsciiBtn, Qt::LeftButton);
    window.AppendToolText(">[000] ready");
    window.Terminal->selectAll();
    QApplication::clipboard()->clear();
    QTest::mouseClick(window.CopyTextBtn, Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), ">[000] ready");

    QApplication::clipboard()->clear();
    QTest::keyClick(window.Terminal, Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), ">[000] ready");
    EXPECT_EQ(Text(), ">[000] ready") << "Alt+C types nothing";
}

TEST_F(TerminalWindowTest, TheFiveButtonsSitWhereTheDesignPutsThem)
{
    ASSERT_EQ(window.size(), QSize(676, 474));
    EXPECT_EQ(window.windowTitle(), "Terminal Emulator");
    window.AppendToolText("TOOL LOG\r\nBOOTS\r\n");
    QTest::keyClick(window.Terminal, 'N');
    rawKeys = {"command 0x4E without prefix"};
    ASSERT_TRUE(PumpUntil([&] { return !link.sim.FramingErrors().empty(); }));
    const QImage image = Screen();
    image.save(QString::fromStdString((ArtefactDir() / "terminal-window.png").string()));

    // A 41 px panel along the bottom; 39 px buttons in its middle, two on
    // the left and three on the right, 135 px each.
    const int top = 474 - 41 + 1;
    struct TPlace {
        QPushButton* button;
        int left;
        const char* caption;
    };
    const TPlace places[] = {
        {window.EnableOnesComplementBtn, 0, "Enable One's Complement"},
        {window.DisableOnesComplementBtn, 135, "Disable One's Complement"},
        {window.CopyTextBtn, 676 - 3 * 135, "Copy Text"},
        {window.ReadBinaryBtn, 676 - 2 * 135, "Read Binary"},
        {window.ReadAsciiBtn, 676 - 135, "Read ASCII"},
    };
    // The panel's own colour, in its last row below the buttons.
    const QColor panel = image.pixelColor(1, 474 - 1);
    for (const TPlace& p : places) {
        const QRect expected(p.left, top, 135, 39);
        EXPECT_EQ(p.button->text().toStdString(), p.caption);
        EXPECT_EQ(QRect(p.button->mapTo(&window, QPoint(0, 0)), p.button->size()), expected) << p.caption;
        EXPECT_EQ(QFontInfo(p.button->font()).family().toStdString(), "DejaVu Sans");
        // Pixels: the panel just above and below the button, the button's own
        // frame on its outline, and caption ink inside.
        EXPECT_EQ(image.pixelColor(expected.center().x(), top - 1), panel) << p.caption;
        EXPECT_EQ(image.pixelColor(expected.center().x(), 474 - 1), panel) << p.caption;
        EXPECT_NE(image.pixelColor(expected.center().x(), expected.top()), panel) << p.caption;
        EXPECT_NE(image.pixelColor(expected.center().x(), expected.bottom()), panel) << p.caption;
        int ink = 0;
        for (int y = expected.top() + 4; y < expected.bottom() - 4; ++y)
            for (int x = expected.left() + 4; x < expected.right() - 4; ++x)
                if (qGray(image.pixel(x, y)) < 100) ++ink;
        EXPECT_GT(ink, 20) << p.caption << " shows its caption";
    }
    // The black text area fills the window above the panel.
    EXPECT_EQ(image.pixelColor(300, 200), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(300, top - 2), QColor(Qt::black));
}

}  // namespace

// The program makes the terminal with an owner that is never shown; a
// large main window may also stand partly off the screen.
TEST(TerminalWindowPlacement, OpensOnTheScreenWhateverItsOwner)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    struct TCase {
        const char* what;
        bool ownerShown;
        QRect owner;
    };
    const TCase cases[] = {
        {"an owner never shown", false, QRect()},
        {"an owner wider and higher than the screen", true, QRect(-200, -150, area.width() + 100, area.height() + 80)},
        {"an owner near the right edge", true, QRect(area.right() - 100, area.top() + 10, 300, 200)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget owner;
        if (c.ownerShown) {
            owner.setGeometry(c.owner);
            owner.show();
        }
        auto* terminal = new TTerminalWindow(&owner, nullptr);
        terminal->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(terminal, 60000));
        const QRect frame = terminal->frameGeometry();
        EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                          << frame.height();
        if (!c.ownerShown) {
            EXPECT_LE(std::abs(frame.center().x() - area.center().x()), 1) << "centred on the screen";
        }
        terminal->grab().save(QString::fromStdString((ArtefactDir() / "TerminalPlacement.png").string()));
    }
}
