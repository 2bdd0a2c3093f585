// The clock label against a plain label showing the same text: where the ink
// lies, how much of it, in which colour, and the texts it leaves to the
// plain label's own drawing.
#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

#include "gui/QtPlatform/ClockLabel.h"

namespace {

// What a label has drawn, reduced to figures that can be compared with a tolerance, since two ways
// of drawing the same text need not agree pixel for pixel.
struct TInk {
    QRect Box;          // pixels that differ from the background
    double Amount = 0;  // summed difference from the background, 0..1 a pixel
    QColor Strongest;   // the pixel furthest from the background
};

// Grabs the widget and measures each pixel against the palette's background colour. The widget
// must fill itself with that colour, which Dress sees to; otherwise the ground would count as ink.
TInk InkOf(QWidget& widget)
{
    const QImage image = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QColor back = widget.palette().color(widget.backgroundRole());
    TInk ink;
    double strongest = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The three channel differences are summed and scaled so that black on white is 1.
            // Dark red (160, 0, 0) on (255, 255, 160) gives (95 + 255 + 160) / 765, about 0.67.
            const double d = (std::abs(c.red() - back.red()) + std::abs(c.green() - back.green()) +
                              std::abs(c.blue() - back.blue())) /
                             (3.0 * 255.0);
            // Ignores up to 15 of the 765 possible levels, so faint edges do not widen the box.
            if (d < 0.02) continue;
            // Uniting with the initial null rectangle gives the pixel itself, so the box stays
            // empty only when no ink was found.
            ink.Box |= QRect(x, y, 1, 1);
            ink.Amount += d;
            if (d > strongest) strongest = d, ink.Strongest = c;
        }
    return ink;
}

struct TLook {
    const char* Name;
    Qt::Alignment Alignment;
    int Pixels;  // font size, 0 for the default
    QColor Text;
    QColor Back;
};

// Gives both labels the same text, font, colours and size, so that any difference comes from the
// drawing. A font size of 0 leaves the label's present font alone.
void Dress(QLabel& label, const TLook& look, const QString& text)
{
    label.setText(text);
    label.setAlignment(look.Alignment);
    if (look.Pixels > 0) {
        QFont font = label.font();
        font.setPixelSize(look.Pixels);
        label.setFont(font);
    }
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, look.Text);
    palette.setColor(QPalette::Window, look.Back);
    label.setPalette(palette);
    // Without this the grab would not be sure to have the look's background behind the text.
    label.setAutoFillBackground(true);
    label.resize(140, 40);
}

// Compares place, amount and colour of the ink. A failed assertion leaves only this helper, and
// the calling test goes on.
void ExpectLooksLikeAPlainLabel(TClockLabel& clock, QLabel& plain, const char* name)
{
    const TInk mine = InkOf(clock);
    const TInk theirs = InkOf(plain);
    // Two blank labels would agree on everything below, so both must have drawn something.
    ASSERT_FALSE(theirs.Box.isEmpty()) << name;
    ASSERT_FALSE(mine.Box.isEmpty()) << name;
    // Glyph positions are rounded to whole pixels: one pixel either way.
    EXPECT_LE(std::abs(mine.Box.left() - theirs.Box.left()), 1) << name;
    EXPECT_LE(std::abs(mine.Box.right() - theirs.Box.right()), 1) << name;
    EXPECT_LE(std::abs(mine.Box.top() - theirs.Box.top()), 1) << name;
    EXPECT_LE(std::abs(mine.Box.bottom() - theirs.Box.bottom()), 1) << name;
    // The amount may differ by 12 percent, as smoothed edges change when a glyph shifts by part of
    // a pixel.
    EXPECT_NEAR(mine.Amount, theirs.Amount, 0.12 * theirs.Amount) << name;
    EXPECT_LE(std::abs(mine.Strongest.red() - theirs.Strongest.red()), 40) << name;
    EXPECT_LE(std::abs(mine.Strongest.green() - theirs.Strongest.green()), 40) << name;
    EXPECT_LE(std::abs(mine.Strongest.blue() - theirs.Strongest.blue()), 40) << name;
}

}  // namespace

TEST(ClockLabel, DrawsAClockAsAPlainLabelWould)
{
    const TLook looks[] = {
        {"left, default font", Qt::AlignLeft | Qt::AlignVCenter, 0, Qt::black, Qt::white},
        {"centred, 19 px, dark red on yellow", Qt::AlignCenter, 19, QColor(160, 0, 0), QColor(255, 255, 160)},
        {"right bottom, 12 px, white on blue", Qt::AlignRight | Qt::AlignBottom, 12, Qt::white, QColor(0, 0, 140)},
        {"top left, 24 px", Qt::AlignLeft | Qt::AlignTop, 24, QColor(0, 90, 0), QColor(230, 230, 230)},
    };
    for (const TLook& look : looks)
        for (const char* text : {"00:00:00", "12:34:56", "23:59:59", "8:07"}) {
            // The braces matter: with QString() in their place this line would declare a function.
            TClockLabel clock(QString{});
            QLabel plain;
            Dress(clock, look, QString::fromLatin1(text));
            Dress(plain, look, QString::fromLatin1(text));
            // Without this check the comparison could pass on the plain label's own drawing and
            // say nothing about the glyphs.
            ASSERT_TRUE(clock.DrawsFromGlyphs()) << look.Name << " " << text;
            // The joined name is a temporary that lives until the call returns, long enough for
            // the helper to use its pointer.
            ExpectLooksLikeAPlainLabel(clock, plain, (std::string(look.Name) + " " + text).c_str());
        }
}

// One clock label is changed again and again, so glyphs kept from an earlier text, font, colour or
// enabled state would show up as a difference.
TEST(ClockLabel, ANewTextFontOrColourIsDrawnAtTheNextPaint)
{
    const TLook look{"", Qt::AlignLeft | Qt::AlignVCenter, 14, Qt::black, Qt::white};
    TClockLabel clock(QString{});
    QLabel plain;
    Dress(clock, look, QStringLiteral("11:11:11"));
    Dress(plain, look, QStringLiteral("11:11:11"));
    const TInk ones = InkOf(clock);
    ExpectLooksLikeAPlainLabel(clock, plain, "first text");

    clock.setText(QStringLiteral("08:48:08"));
    plain.setText(QStringLiteral("08:48:08"));
    EXPECT_GT(InkOf(clock).Amount, ones.Amount * 1.3) << "the eights carry more ink than the ones";
    ExpectLooksLikeAPlainLabel(clock, plain, "new text");

    const TLook bigger{"", Qt::AlignLeft | Qt::AlignVCenter, 22, QColor(0, 0, 200), Qt::white};
    Dress(clock, bigger, QStringLiteral("08:48:08"));
    Dress(plain, bigger, QStringLiteral("08:48:08"));
    ExpectLooksLikeAPlainLabel(clock, plain, "new font and colour");
    // The text was black before; a strongest pixel with this much blue can only come from the new
    // colour.
    EXPECT_GT(InkOf(clock).Strongest.blue(), 150);

    clock.setEnabled(false);
    plain.setEnabled(false);
    ExpectLooksLikeAPlainLabel(clock, plain, "disabled");
}

TEST(ClockLabel, OtherTextsAreDrawnByThePlainLabel)
{
    const TLook look{"", Qt::AlignLeft | Qt::AlignVCenter, 0, Qt::black, Qt::white};
    // Each text has something other than digits and colons in it, or nothing at all, and so is
    // left to the plain label.
    for (const char* text : {"--:--:--", "12:34 AM", "", "<b>12:00</b>", "1.5"}) {
        TClockLabel clock(QString{});
        QLabel plain;
        Dress(clock, look, QString::fromLatin1(text));
        Dress(plain, look, QString::fromLatin1(text));
        EXPECT_FALSE(clock.DrawsFromGlyphs()) << text;
        // Here the pictures must be equal to the pixel, because both come from the same drawing.
        EXPECT_EQ(clock.grab().toImage(), plain.grab().toImage()) << text;
    }
    // A frame moves the text in; the plain label knows by how much.
    TClockLabel framed(QString{});
    QLabel plain;
    Dress(framed, look, QStringLiteral("12:00:00"));
    Dress(plain, look, QStringLiteral("12:00:00"));
    framed.setFrameStyle(QFrame::Box);
    plain.setFrameStyle(QFrame::Box);
    // The text is a proper clock, so it is the frame alone that rules the glyphs out.
    EXPECT_FALSE(framed.DrawsFromGlyphs());
    EXPECT_EQ(framed.grab().toImage(), plain.grab().toImage());
}
