// The compass presenter on a paint box: it paints the process-wide compass
// station, with or without data, and a copy takes the box's paint over.
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>

#include <QImage>
#include <QPalette>

#include <gtest/gtest.h>

#include "core/DataModels/CompassStation.h"
#include "core/Settings/DisplaySettingsEx.h"
#include "gui/Presenters/CompassPresenter.h"
#include "gui/QtPlatform/PaintBox.h"
#include "tests/gui/Painters/CompassGeometry.h"
#include "tests/gui/Painters/PainterFixture.h"

namespace {

using namespace CompassGeometry;

// The box is made this size in SetUp, so the layout computed once below matches each image grabbed
// from it.
constexpr int Side = 300;
const TLayout Layout = LayoutFor(Side, Side);
const double Rings = Layout.rings;
constexpr std::uint32_t PresenterInclination = 0xB06C38;
const std::uint32_t LightInclination = Lightened(PresenterInclination);
constexpr std::uint32_t PresenterYellow = 0x00FFFF;
constexpr std::uint32_t PresenterBackground = 0xC0C0C0;

// The ring may be a fraction: Layout.Radius turns it into a pixel distance, so Rings - 0.5 reads
// half a ring inside the outermost one.
std::uint32_t At(const QImage& image, double degrees, double ring)
{
    const QPoint at = PointAt(Side, Side, degrees, Layout.Radius(ring));
    return PixelColour(image, at.x(), at.y());
}

class CompassPresenterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { PinPlotFonts(); }
    void SetUp() override
    {
        // The station is one object for the whole process, so data left by another test would
        // otherwise show in this one.
        ResetCompassStation();
        box.resize(Side, Side);
    }
    void TearDown() override { ResetCompassStation(); }

    // QWidget::grab renders the box at once, even though it is never shown. Each call is therefore
    // a fresh paint from the station's present state, and no test has to ask for a repaint.
    QImage Grab() { return box.grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // Inside the top-left value box, left of its text: the temperature box's fill.
    std::uint32_t TemperatureFill(const QImage& image) { return PixelColour(image, 11 - 2, 11 + 8); }

    // Presenters are locals of the tests, so they are gone before these two members are, except
    // where a test ends a box early on purpose.
    TDisplaySettingsEx display;
    TPaintBox box;
};

}  // namespace

TEST_F(CompassPresenterTest, PaintsTheCompassStationWithAndWithoutData)
{
    TCompassPresenter presenter(&box, display);
    // With this attribute Qt does not erase the box before a paint, so the presenter has to cover
    // all of it.
    EXPECT_TRUE(box.testAttribute(Qt::WA_OpaquePaintEvent));

    QImage image = Grab();
    SaveArtefact(image, "compass-presenter-no-data");
    EXPECT_EQ(At(image, 15, Rings - 0.5), LightInclination);
    EXPECT_EQ(TemperatureFill(image), PresenterBackground) << "no value boxes before any data";

    TCompassStation::Instance().SetAccelResult(40 * Deg, 0, 0, 0, 55.0);
    image = Grab();
    SaveArtefact(image, "compass-presenter-accel");
    EXPECT_EQ(At(image, 15, Rings - 0.5), PresenterInclination);
    EXPECT_EQ(TemperatureFill(image), PresenterYellow);

    // Nothing tells the presenter of the reset. The next paint must read the station again and
    // drop both the full ring colour and the value box.
    ResetCompassStation();
    image = Grab();
    EXPECT_EQ(At(image, 15, Rings - 0.5), LightInclination);
    EXPECT_EQ(TemperatureFill(image), PresenterBackground);
}

TEST_F(CompassPresenterTest, ACopyTakesThePaintOverAndOutlivesTheOriginal)
{
    TCompassStation::Instance().SetAccelResult(40 * Deg, 0, 0, 0, 20.0);
    // Taken before a presenter hooks the box, as the colour to expect once nothing paints it.
    const QColor unhooked = box.palette().color(QPalette::Window);
    auto original = std::make_unique<TCompassPresenter>(&box, display);
    auto copy = std::make_unique<TCompassPresenter>(*original);
    // Destroying the original must not unhook the paint that the copy has taken over.
    original.reset();
    QImage image = Grab();
    EXPECT_EQ(At(image, 15, Rings - 0.5), PresenterInclination) << "the copy still paints the box";
    EXPECT_EQ(copy->Painter().BaseRadius(), Layout.base);

    copy.reset();
    image = Grab();
    EXPECT_EQ(image.pixelColor(Side / 2, 5), unhooked) << "nothing paints the compass once the copy is gone";
}

TEST_F(CompassPresenterTest, APresenterOutlivingItsBoxDoesNothing)
{
    // Held on the heap so that the box can go first, the reverse of the usual order. Paint and the
    // copy constructor must then both cope with a box that is gone.
    auto doomed = std::make_unique<TPaintBox>();
    TCompassPresenter presenter(doomed.get(), display);
    doomed.reset();
    presenter.Paint();
    TCompassPresenter copy(presenter);
    copy.Paint();
    // Never laid out: nothing was painted (a first paint lays out).
    EXPECT_EQ(presenter.Painter().BaseRadius(), 65);
    EXPECT_EQ(copy.Painter().BaseRadius(), 65);
}
