// The colour conversion every painter, dialog and report uses, and the fonts
// that stand in for the ones the plots were designed with.
#include <cstdint>

#include <QFontInfo>
#include <QFontMetrics>

#include <gtest/gtest.h>

#include "core/Settings/DisplaySettings.h"
#include "gui/QtPlatform/Colours.h"
#include "gui/QtPlatform/Fonts.h"
#include "tests/gui/Painters/PainterFixture.h"

namespace {

class ColoursAndFonts : public ::testing::Test {
protected:
    static void SetUpTestSuite() { PinPlotFonts(); }
};

}  // namespace

// Painter constants are written 0xBBGGRR; the ratio scales are listed as RGB
// hex in the documents but held the same way as the constants.
TEST_F(ColoursAndFonts, ColourValuesKeepRedInTheLowByte)
{
    struct Case {
        const char* what;
        std::uint32_t value;
        int red, green, blue;
    } const cases[] = {
        {"red of the frame and link constants", 0x262DDE, 0xDE, 0x2D, 0x26},
        {"collision scale at ratio 0.8", UpperRatioColour(0.8), 0xDE, 0x2D, 0x26},
        {"collision scale at ratio 1.15", UpperRatioColour(1.15), 0xFB, 0x6A, 0x4A},
        {"plan scale at ratio 0.5", LowerRatioColour(0.5), 0x00, 0x6D, 0x2C},
        {"report marker green", 0x00D937, 0x37, 217, 0x00},
        {"legend key", 0x000038, 0x38, 0x00, 0x00},
        {"pure red", 0x0000FF, 0xFF, 0x00, 0x00},
        {"pure blue", 0xFF0000, 0x00, 0x00, 0xFF},
    };
    for (const auto& c : cases) {
        const QColor colour = ToQColor(c.value);
        EXPECT_EQ(colour.red(), c.red) << c.what;
        EXPECT_EQ(colour.green(), c.green) << c.what;
        EXPECT_EQ(colour.blue(), c.blue) << c.what;
        EXPECT_EQ(colour.alpha(), 255) << c.what;
    }
}

TEST_F(ColoursAndFonts, DesignedFacesMapToPackagedFamilies)
{
    struct Case {
        const char* face;
        const char* family;
    } const cases[] = {
        {"Tahoma", "DejaVu Sans"},
        {"Segoe UI", "DejaVu Sans"},
        {"Arial", "Liberation Sans"},
        {"Lucida Console", "DejaVu Sans Mono"},
        {"Bitstream Vera Sans Mono", "DejaVu Sans Mono"},
        {"tahoma", "DejaVu Sans"},
        {"DejaVu Serif", "DejaVu Serif"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SubstituteFontFamily(QString::fromLatin1(c.face)).toStdString(), c.family) << c.face;
        const QFont font = CellHeightFont(QString::fromLatin1(c.face), 14, 400);
        EXPECT_EQ(QFontInfo(font).family().toStdString(), c.family) << c.face << ": the pinned font is used";
    }
}

// The designs give a font's cell height, which includes the internal leading:
// the line height of the stand-in must come out at exactly that many pixels.
TEST_F(ColoursAndFonts, CellHeightIsTheLineHeight)
{
    struct Case {
        const char* face;
        int cellHeight;
        int weight;
    } const cases[] = {
        {"Tahoma", 14, 400}, {"Tahoma", 16, 700}, {"Tahoma", 11, 400}, {"Arial", 14, 400},
        {"Arial", 20, 700},  {"Lucida Console", 13, 400},
    };
    for (const auto& c : cases) {
        const QFont font = CellHeightFont(QString::fromLatin1(c.face), c.cellHeight, c.weight);
        EXPECT_EQ(QFontMetrics(font).height(), c.cellHeight) << c.face << " " << c.cellHeight;
        EXPECT_EQ(font.weight(), c.weight) << c.face;
        // One size up would be taller than the cell.
        QFont larger = font;
        larger.setPixelSize(font.pixelSize() + 1);
        EXPECT_GT(QFontMetrics(larger).height(), c.cellHeight) << c.face << " " << c.cellHeight;
    }
}
