/*
 * Builds fonts at a given size or shrunk until text fits a given room. Faces named by callers
 * first go through SubstituteFontFamily, while UiFont and UiFontPx use a fixed family list. The
 * fitting functions start at their largest pixel size, measure, and step down one pixel at a time
 * to a floor, where the text may still be too large. CellHeightFont alone keeps its results, in a
 * cache behind a mutex.
 */
#include "gui/QtPlatform/Fonts.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>

#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QSize>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

QFont Family()
{
    QFont font;
    font.setFamilies(QStringList{QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
    font.setStyleHint(QFont::SansSerif);
    return font;
}

}  // namespace

QFont UiFont(int pointSize)
{
    QFont font = Family();
    font.setPointSize(pointSize);
    return font;
}

QFont UiFontPx(int pixels)
{
    QFont font = Family();
    font.setPixelSize(pixels);
    return font;
}

QString SubstituteFontFamily(const QString& face)
{
    static const std::pair<const char*, const char*> table[] = {
        {"Tahoma", "DejaVu Sans"},
        {"Segoe UI", "DejaVu Sans"},
        {"Arial", "Liberation Sans"},
        {"Lucida Console", "DejaVu Sans Mono"},
        {"Bitstream Vera Sans Mono", "DejaVu Sans Mono"},
    };
    // The whole name is compared, ignoring case: "arial" gives "Liberation Sans", and a face not
    // in the table comes back unchanged.
    for (const auto& [designed, standIn] : table)
        if (face.compare(QLatin1String(designed), Qt::CaseInsensitive) == 0) return QString::fromLatin1(standIn);
    return face;
}

QFont CellHeightFont(const QString& face, int cellHeight, int weight)
{
    QFont font(SubstituteFontFamily(face));
    font.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 1, 1000)));
    if (cellHeight < 1) cellHeight = 1;

    // Painters ask for the same few fonts on every paint: measure each once.
    static std::mutex cacheLock;
    static std::map<std::tuple<QString, int, int>, int> pixelSizes;
    // The key holds the substituted family, so Tahoma and Segoe UI share their entries.
    const auto key = std::make_tuple(font.family(), cellHeight, weight);
    {
        std::lock_guard<std::mutex> guard(cacheLock);
        const auto it = pixelSizes.find(key);
        if (it != pixelSizes.end()) {
            font.setPixelSize(it->second);
            return font;
        }
    }
    int size = 1;
    // A font's line height is usually more than its pixel size, so the search starts at the cell
    // height and goes down; the first size that fits is the largest. When none fits, size stays 1.
    for (int candidate = cellHeight; candidate >= 1; --candidate) {
        font.setPixelSize(candidate);
        if (QFontMetrics(font).height() <= cellHeight) {
            size = candidate;
            break;
        }
    }
    font.setPixelSize(size);
    // The lock is not held while measuring, so another thread may have stored this key meanwhile;
    // emplace then keeps that entry.
    std::lock_guard<std::mutex> guard(cacheLock);
    pixelSizes.emplace(key, size);
    return font;
}

QFont PointSizeFont(const QString& face, int points, int weight)
{
    QFont font(SubstituteFontFamily(face));
    font.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 1, 1000)));
    // Rounded half away from zero, as the em height of a point-size font.
    font.setPixelSize(std::max(1, (points * 96 + 36) / 72));
    return font;
}

// Returns the font unchanged when every text fits or it is already 6 pixels or smaller. QFontInfo
// supplies the starting size because a font set in points reports -1 as its own pixelSize().
QFont LineFittingFont(const QFont& font, int room, const QStringList& texts)
{
    constexpr int Smallest = 6;
    QFont fitted = font;
    int pixels = QFontInfo(font).pixelSize();
    const auto fits = [&] {
        const QFontMetrics metrics(fitted);
        for (const QString& text : texts)
            if (metrics.horizontalAdvance(text) > room) return false;
        return true;
    };
    while (pixels > Smallest && !fits()) fitted.setPixelSize(--pixels);
    return fitted;
}

QFont WrappedCaptionFont(const QString& face, const QSize& room, int largestPixels, const QString& caption)
{
    constexpr int Smallest = 6;
    QString text = caption;
    // Mnemonic marks are not drawn as characters, so they must not count in the measured width.
    text.remove(QLatin1Char('&'));
    QFont font(SubstituteFontFamily(face));
    int pixels = std::max(Smallest, largestPixels);
    const auto fits = [&] {
        // The rectangle is practically unlimited in height, so the width alone decides the line
        // breaks. The width is still checked afterwards, because a single word longer than the
        // room cannot break and sticks out.
        const QRect wrapped = QFontMetrics(font).boundingRect(QRect(0, 0, room.width(), 1 << 20),
                                                              Qt::AlignCenter | Qt::TextWordWrap, text);
        return wrapped.width() <= room.width() && wrapped.height() <= room.height();
    };
    font.setPixelSize(pixels);
    while (pixels > Smallest && !fits()) font.setPixelSize(--pixels);
    return font;
}

namespace {

// The face at `pixels` high, or smaller until `room` holds every text with
// `extra` pixels beside it (the glyphs' overhangs are measured too).
QFont LargestThatFits(const QString& face, int pixels, int room, int extra, std::initializer_list<QString> texts,
                      bool overhangs)
{
    QFont font(SubstituteFontFamily(face));
    const auto fits = [&] {
        const QFontMetrics metrics(font);
        const int overhang =
            overhangs ? std::max(0, -metrics.minLeftBearing()) + std::max(0, -metrics.minRightBearing()) : 0;
        for (const QString& text : texts)
            if (metrics.horizontalAdvance(text) + extra + overhang > room) return false;
        return true;
    };
    font.setPixelSize(std::max(1, pixels));
    while (pixels > 1 && !fits()) font.setPixelSize(std::max(1, --pixels));
    return font;
}

}  // namespace

// The label's height is the starting pixel size, and from there only the width is tested: at
// height 20, texts too wide at 20 and 19 but not at 18 give 18 pixels.
QFont HeightFittingFont(const QLabel& label, const QString& face, std::initializer_list<QString> texts)
{
    const int room = label.contentsRect().width() - 2 * label.margin();
    return LargestThatFits(face, label.height(), room, 0, texts, false);
}

QFont HeightFittingFont(const QLineEdit& edit, const QString& face, std::initializer_list<QString> texts)
{
    // The text's room as the edit lays it out: its style's contents, less
    // the text margins and the two pixels it keeps either side.
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.rect = edit.rect();
    option.lineWidth = edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    option.features = QStyleOptionFrame::None;
    const QRect contents = edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
    const QMargins margins = edit.textMargins();
    constexpr int EditTextMargin = 2;
    const int room = contents.width() - margins.left() - margins.right() - 2 * EditTextMargin;
    // A text shows unscrolled while its width, a pixel for the cursor and
    // the glyphs' overhangs fit the room.
    return LargestThatFits(face, edit.height(), room, 1, texts, true);
}

void FitFontToText(QLineEdit& edit, const QString& face)
{
    // Setting the font only when it differs spares the edit a needless font change.
    const QFont font = HeightFittingFont(edit, face, {edit.text()});
    if (font != edit.font()) edit.setFont(font);
}
