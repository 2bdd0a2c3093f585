// The on-screen keypad offscreen: keys compose the number, "Update Active
// Edit" writes it into the edit that last had the focus in the target window
// (raising its change notification), and the keys fill the keypad's 3 x 4 grid.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "gui/Forms/DigitInput.h"
#include "platform/Regional.h"
#include "tests/gui/Forms/WindowChecks.h"

namespace {

// Fixture with two windows: a target form holding an edit and a button, and the keypad under test.
// A test presses keys by tag, then checks the keypad's own text or what reached the target's edit.
class DigitInput : public ::testing::Test {
protected:
    DigitInput()
    {
        // The layout, edit and button are children of targetForm, which deletes them, so the raw
        // pointers need no cleanup.
        auto* layout = new QVBoxLayout(&targetForm);
        edit = new QLineEdit(&targetForm);
        button = new QPushButton("Start", &targetForm);
        layout->addWidget(edit);
        layout->addWidget(button);
        // textChanged also fires on a test's own setText, so tests that count changes set the
        // counter to zero just before the step they measure.
        QObject::connect(edit, &QLineEdit::textChanged, [this](const QString& text) {
            ++changes;
            lastChange = text;
        });
        targetForm.show();
        keypad.show();
    }

    // A tag without a key ends only this helper, since ASSERT_NE returns from the enclosing
    // function; the calling test goes on with the remaining keys unpressed.
    void Press(const std::vector<int>& tags)
    {
        for (int tag : tags) {
            QPushButton* key = keypad.Key(tag);
            ASSERT_NE(key, nullptr) << tag;
            QTest::mouseClick(key, Qt::LeftButton);
        }
    }

    QWidget targetForm;
    QLineEdit* edit;
    QPushButton* button;
    int changes = 0;
    QString lastChange;
    // Declared after targetForm, so it is destroyed first, while the form a test passed to
    // SetTarget still exists.
    TDigitInput keypad{nullptr};
};

constexpr int Point = TDigitInput::PointTag;
constexpr int Back = TDigitInput::BackspaceTag;

}  // namespace

TEST_F(DigitInput, KeysComposeTheNumber)
{
    Press({1, 2, Point, 5});
    EXPECT_EQ(keypad.ValueEdit->text(), "12.5");
    Press({Back});
    EXPECT_EQ(keypad.ValueEdit->text(), "12.");
    // Three presses match the three characters of "12.", which leaves the edit exactly empty for
    // the next step.
    Press({Back, Back, Back});
    EXPECT_EQ(keypad.ValueEdit->text(), "");
    Press({Back});
    EXPECT_EQ(keypad.ValueEdit->text(), "") << "nothing to remove";
    // A leading zero is kept. With 1, 2 and 5 pressed above, this covers all ten digits.
    Press({0, 3, 4, 6, 7, 8, 9});
    EXPECT_EQ(keypad.ValueEdit->text(), "0346789");

    // Only a tagged button counts.
    keypad.BtnClick(edit);
    keypad.BtnClick(nullptr);
    QPushButton stray("x");
    // Carrying a Tag property is not enough: this button with 12 also leaves the text as it was.
    stray.setProperty("Tag", 12);
    keypad.BtnClick(&stray);
    EXPECT_EQ(keypad.ValueEdit->text(), "0346789");
}

TEST_F(DigitInput, PointIsAFullStopWhateverTheLocale)
{
    const QLocale previous;
    // Both Qt's default locale and the program's own separator are set to a comma, so a keypad
    // that consulted either would show "7,2".
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    qvp::TDecimalSeparatorOverride comma(',');
    Press({7, Point, 2});
    // The default locale is process-wide and would otherwise carry over into later tests.
    QLocale::setDefault(previous);
    EXPECT_EQ(keypad.ValueEdit->text(), "7.2");
}

TEST_F(DigitInput, UpdateWritesIntoTheTargetsLastFocusedEdit)
{
    keypad.SetTarget(&targetForm);
    // A window remembers the child that last took focus through focusWidget(), even while the
    // window is not the active one.
    edit->setFocus();
    ASSERT_EQ(targetForm.focusWidget(), edit);
    Press({1, 2, Point, 5});
    EXPECT_EQ(targetForm.focusWidget(), edit) << "the keypad leaves the target's focus alone";
    changes = 0;
    QTest::mouseClick(keypad.UpateActiveEditBtn, Qt::LeftButton);
    EXPECT_EQ(edit->text(), "12.5");
    // One notification means the text was replaced in a single step; inserting "12.5" character by
    // character would raise four.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(lastChange, "12.5");
    EXPECT_EQ(keypad.ValueEdit->text(), "12.5") << "the keypad keeps its text";
    SaveScreenshot(keypad, "DigitInput-composed");

    QTest::mouseClick(keypad.CopyToClipboardBtn, Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "12.5");
}

TEST_F(DigitInput, UpdateWithoutAFocusedEditChangesNothing)
{
    edit->setText("30");
    changes = 0;
    // The keypad now holds "9", so a write into the edit would be visible against its "30".
    Press({9});
    // No target yet.
    edit->setFocus();
    QTest::mouseClick(keypad.UpateActiveEditBtn, Qt::LeftButton);
    EXPECT_EQ(edit->text(), "30");
    // A button has the focus.
    keypad.SetTarget(&targetForm);
    button->setFocus();
    ASSERT_EQ(targetForm.focusWidget(), button);
    QTest::mouseClick(keypad.UpateActiveEditBtn, Qt::LeftButton);
    EXPECT_EQ(edit->text(), "30");
    EXPECT_EQ(button->text(), "Start");
    EXPECT_EQ(changes, 0);
}

TEST_F(DigitInput, DoneHidesAndKeepsTheText)
{
    Press({4, 2});
    QTest::mouseClick(keypad.DoneBtn, Qt::LeftButton);
    EXPECT_FALSE(keypad.isVisible());
    keypad.show();
    EXPECT_EQ(keypad.ValueEdit->text(), "42");
}

TEST_F(DigitInput, DesignedWindowWithKeysInAThreeByFourGrid)
{
    EXPECT_EQ(keypad.windowTitle(), "Digit Input");
    EXPECT_EQ(keypad.size(), QSize(237, 198));
    EXPECT_TRUE(keypad.windowFlags().testFlag(Qt::Tool));
    // With this flag a click on the keypad does not take activation away from the window being
    // edited.
    EXPECT_TRUE(keypad.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_EQ(keypad.CopyToClipboardBtn->text(), "Copy To Clipboard");
    EXPECT_EQ(keypad.UpateActiveEditBtn->text(), "Update Active Edit");
    EXPECT_EQ(keypad.DoneBtn->text(), "Done");
    EXPECT_EQ(keypad.ValueEdit->font().pixelSize(), 16);
    ExpectReadable(keypad);
    const QImage shot = SaveScreenshot(keypad, "DigitInput");

    // Rows "1 2 3", "4 5 6", "7 8 9", ". 0 <-", each key in its equal share of the grid.
    const QRect grid(keypad.DigitsGridPanel->mapTo(&keypad, QPoint(0, 0)), keypad.DigitsGridPanel->size());
    // Index i is the key in row i / 3 and column i % 3, in step with the captions below.
    const int order[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, Point, 0, Back};
    const char* captions[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "0", "<-"};
    for (int i = 0; i < 12; ++i) {
        const QPushButton* key = keypad.Key(order[i]);
        ASSERT_NE(key, nullptr);
        SCOPED_TRACE(captions[i]);
        EXPECT_EQ(key->text(), captions[i]);
        EXPECT_EQ(key->font().pixelSize(), 16);
        EXPECT_TRUE(key->font().bold());
        // A cell's centre lies at an odd number of sixths across and eighths down. For i = 5, the
        // key "6", column 2 and row 1 give 5/6 of the width and 3/8 of the height.
        const QPoint cellCentre(grid.left() + (2 * (i % 3) + 1) * grid.width() / 6,
                                grid.top() + (2 * (i / 3) + 1) * grid.height() / 8);
        const QRect keyRect(key->mapTo(&keypad, QPoint(0, 0)), key->size());
        EXPECT_TRUE(keyRect.contains(cellCentre));
        EXPECT_NEAR(keyRect.width(), grid.width() / 3, 3);
        EXPECT_NEAR(keyRect.height(), grid.height() / 4, 3);
        // The caption is drawn in the middle of its cell.
        EXPECT_GT(CountNear(shot, cellCentre.x(), cellCentre.y(), 6, key->palette().color(QPalette::ButtonText)), 0);
    }
    // The three command buttons share one row under the edit, in equal columns.
    const int editBottom = keypad.ValueEdit->geometry().bottom();
    const QPushButton* commands[] = {keypad.CopyToClipboardBtn, keypad.UpateActiveEditBtn, keypad.DoneBtn};
    for (const QPushButton* b : commands) {
        EXPECT_GT(b->geometry().top(), editBottom);
        EXPECT_EQ(b->geometry().top(), commands[0]->geometry().top());
        // One pixel of slack, because the row's width need not divide evenly by three.
        EXPECT_NEAR(b->width(), commands[0]->width(), 1);
    }
}
