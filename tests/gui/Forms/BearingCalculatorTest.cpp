// The bearing calculator offscreen, driven by typing and clicking as an
// operator would, with its dial probed where the dial's geometry puts the
// pointer, and its placement kept in "FormStates.ini".
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "core/common/IniFile.h"
#include "gui/Forms/BearingCalculator.h"
#include "gui/QtPlatform/PaintBox.h"
#include "tests/gui/Forms/WindowChecks.h"
#include "tests/support/TempDir.h"

namespace {

// The dial on its 229 x 219 box: centre (114, 109), radius 87.2.
constexpr int Cx = 114, Cy = 109;
constexpr double R = 87.2;
// Probes lie at 0.6 of the radius, on the pointer but away from its ends: 0.6 * 87.2 = 52.32, so x
// is 166.32, cut to 166.
const QPoint East(static_cast<int>(Cx + 0.6 * R), Cy);
// Screen y grows downwards, so north is subtracted: 109 - 52.32 = 56.68, cut to 56.
const QPoint North(Cx, static_cast<int>(Cy - 0.6 * R));

// Clears first, since the fields keep what an earlier calculation typed, then sends real key
// events so that the edit's own input handling takes part.
void Type(QLineEdit* edit, const QString& text)
{
    edit->clear();
    QTest::keyClicks(edit, text);
}

// The folder is declared before the window and so outlives it, which matters because the window
// writes its placement there when it is destroyed.
class BearingCalculator : public ::testing::Test {
protected:
    BearingCalculator()
    {
        calculator = std::make_unique<TBearingCalculator>(nullptr, dir.Path().string());
        calculator->show();
    }
    QImage Dial() { return calculator->BearingPaintBox->grab().toImage(); }
    // The pointer's colour is taken from the palette and not fixed, so the probes hold under
    // another colour scheme.
    QColor Highlight() const { return calculator->BearingPaintBox->palette().color(QPalette::Highlight); }
    // Presses the button but checks nothing, so it serves for input that is refused as well.
    void Calculate(const QString& fromLat, const QString& fromLon, const QString& toLat, const QString& toLon)
    {
        Type(calculator->StartingLatitudeEdit, fromLat);
        Type(calculator->StartingLongitudeEdit, fromLon);
        Type(calculator->EndingLatitudeEdit, toLat);
        Type(calculator->EndingLongitudeEdit, toLon);
        QTest::mouseClick(calculator->CalculateBearingBtn, Qt::LeftButton);
    }

    TTempDir dir;
    std::unique_ptr<TBearingCalculator> calculator;
};

}  // namespace

TEST_F(BearingCalculator, DesignedWindow)
{
    EXPECT_EQ(calculator->objectName(), "BearingCalculator");
    EXPECT_EQ(calculator->windowTitle(), "BearingCalculator");
    EXPECT_TRUE(calculator->isModal());
    EXPECT_TRUE(calculator->windowFlags().testFlag(Qt::Tool));
    EXPECT_FALSE(calculator->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(calculator->size(), QSize(627, 352));
    // Equal minimum and maximum sizes are what fixes the window's size.
    EXPECT_EQ(calculator->minimumSize(), calculator->maximumSize()) << "a tool-window border: not resizable";
    EXPECT_EQ(calculator->BearingPaintBox->size(), QSize(229, 219));
    EXPECT_EQ(calculator->BtnsPanel->height(), 41);
    EXPECT_EQ(calculator->CalculateBearingBtn->text(), "Calculate Bearing");
    EXPECT_EQ(calculator->CopyBearingBtn->text(), "Copy Bearing To Clipboard");
    EXPECT_EQ(calculator->DoneBtn->text(), "Done");
    EXPECT_EQ(calculator->DescriptionLabel->text(),
              "Enter a starting and ending latitude and longitude to calculate the bearing and distance between the "
              "two points. Enter all values as decimal numbers. Use negative values for South and West.");
    EXPECT_TRUE(calculator->FinalBearingEdit->isReadOnly());
    EXPECT_TRUE(calculator->FinalDistanceEdit->isReadOnly());
    // The dial sits right of the 286-wide input part, 55 pixels in from its sides.
    const QPoint dialAt = calculator->BearingPaintBox->mapTo(calculator.get(), QPoint(0, 0));
    EXPECT_NEAR(dialAt.x(), 286 + 55, 2);
    ExpectReadable(*calculator);
    SaveScreenshot(*calculator, "BearingCalculator-empty");
}

TEST_F(BearingCalculator, CalculatesTurnsTheDialAndCopiesTheBearing)
{
    const QImage before = Dial();
    EXPECT_EQ(before.pixelColor(North), Highlight()) << "before any calculation the pointer is up";
    EXPECT_NE(before.pixelColor(East), Highlight());

    // Some other text is put there first, so that the empty clipboard afterwards proves the button
    // wrote to it.
    QGuiApplication::clipboard()->setText("something else");
    QTest::mouseClick(calculator->CopyBearingBtn, Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "") << "nothing calculated yet";

    // A quarter of the way round the equator, heading due east: about 10007.5 kilometres on a
    // sphere with a radius near 6371.
    Calculate("0", "0", "0", "90");
    EXPECT_EQ(calculator->FinalBearingEdit->text(), "90.000");
    EXPECT_EQ(calculator->FinalDistanceEdit->text(), "10007.540");
    const QImage east = Dial();
    EXPECT_EQ(east.pixelColor(East), Highlight());
    EXPECT_NE(east.pixelColor(North), Highlight());
    SaveScreenshot(*calculator, "BearingCalculator-east");

    // A start latitude that does not read leaves the results and the dial as they were.
    Calculate("abc", "0", "10", "0");
    // Had "abc" been taken as 0, the way to latitude 10 would give a bearing of 0.000, so the old
    // 90.000 shows that nothing was calculated.
    EXPECT_EQ(calculator->FinalBearingEdit->text(), "90.000");
    EXPECT_EQ(calculator->FinalDistanceEdit->text(), "10007.540");
    // The whole picture is compared, so even a slight turn of the pointer would show.
    EXPECT_EQ(Dial(), east);
    // So does an end that does not read, though the start does.
    Calculate("10", "0", "0", "0 70");
    // "0 70" is refused because minutes must stay below 60; it is not carried over into 1 degree
    // 10 minutes.
    EXPECT_EQ(calculator->FinalBearingEdit->text(), "90.000");
    EXPECT_EQ(Dial(), east);

    QTest::mouseClick(calculator->CopyBearingBtn, Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "90.000");
}

TEST_F(BearingCalculator, ReadsDegreesMinutesSecondsAndHemispheres)
{
    // Both ends are the same point, -10.5 and -0.5, each written once with a sign and once with a
    // letter. "-0 30" is the delicate one: the minus must survive although the degrees are zero,
    // or the points would lie one degree apart.
    Calculate("10 30S", "-0 30", "-10 30", "0 30W");
    EXPECT_EQ(calculator->FinalBearingEdit->text(), "0.000");
    EXPECT_EQ(calculator->FinalDistanceEdit->text(), "0.000");

    // Ten degrees due south, a ninth of the quarter circle above: 10007.540 / 9 = 1111.949.
    Calculate("10", "0", "0", "0");
    EXPECT_EQ(calculator->FinalBearingEdit->text(), "180.000");
    EXPECT_EQ(calculator->FinalDistanceEdit->text(), "1111.949");
    const QImage south = Dial();
    // South is added to y: 109 + 52.32 = 161.32, cut to 161.
    EXPECT_EQ(south.pixelColor(Cx, static_cast<int>(Cy + 0.6 * R)), Highlight());
    EXPECT_NE(south.pixelColor(North), Highlight());
}

TEST_F(BearingCalculator, DoneClosesTheWindow)
{
    ASSERT_TRUE(calculator->isVisible());
    QTest::mouseClick(calculator->DoneBtn, Qt::LeftButton);
    EXPECT_FALSE(calculator->isVisible());
}

TEST_F(BearingCalculator, PositionIsKeptUnderItsName)
{
    // Destroying the window while it is still shown must be enough to save the placement.
    calculator.reset();
    const auto file = dir / "FormStates.ini";
    ASSERT_TRUE(std::filesystem::exists(file)) << "closing writes the placement";
    {
        // The braces end the ini object, and with it the use of the file, before the next window
        // reads it.
        TIniFile ini(file);
        EXPECT_EQ(ini.ReadInteger("BearingCalculator", "Width", 0), 627);
        ini.WriteInteger("BearingCalculator", "Left", 140);
        ini.WriteInteger("BearingCalculator", "Top", 95);
        ini.WriteInteger("BearingCalculator", "Width", 900);  // the border is not resizable
        ini.WriteInteger("BearingCalculator", "Height", 700);
    }
    // This window is never shown, so the stored position must already be applied in the
    // constructor.
    TBearingCalculator again(nullptr, dir.Path().string());
    EXPECT_EQ(again.pos(), QPoint(140, 95));
    // The stored 900 x 700 is ignored while the stored position is taken.
    EXPECT_EQ(again.size(), QSize(627, 352));
}
