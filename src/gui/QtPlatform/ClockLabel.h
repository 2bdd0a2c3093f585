#pragma once
// A label for a running clock: its digits and colons are drawn from images
// made once per font and colour, so a tick costs a few small copies instead
// of shaping and laying out the text again. Any other text, frame or margin
// is drawn as a plain label draws it.
#include <array>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLabel>

class TClockLabel : public QLabel {
public:
    explicit TClockLabel(const QString& text, QWidget* parent = nullptr);

    // Whether the current text is drawn from the glyph images.
    bool DrawsFromGlyphs() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr const char* GlyphChars = "0123456789:";
    static constexpr int GlyphCount = 11;

    struct TGlyph {
        QImage Image;
        qreal Advance = 0;
    };

    static int GlyphIndex(QChar c);
    void MakeGlyphs(const QColor& colour, qreal ratio);

    std::array<TGlyph, GlyphCount> Glyphs_;
    QFont GlyphFont_;
    QColor GlyphColour_;
    qreal GlyphRatio_ = 0;
    int GlyphPad_ = 0;
};
