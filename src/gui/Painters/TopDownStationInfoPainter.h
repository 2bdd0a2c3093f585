#pragma once
// The panel of the top-down view: the details of one station under a header
// with its log's marker, in one centred column when the panel is tall enough
// and in columns across a flat one, in a smaller font where even those do not
// fit; or a hint when no station is listed.
#include <cstdint>
#include <vector>

#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

class QPainter;
class TDisplaySettings;
class TSurveyLogSettings;
class TSurveyLogStation;

class TTopDownStationInfoPainter {
public:
    static constexpr std::uint32_t FrameColour = 0x969696;
    static constexpr double Border = 3.0;
    static constexpr int FontSize = 7;
    // The smallest the lines shrink to on a small panel.
    static constexpr int MinFontSize = 5;
    static constexpr int TitleFontSize = 9;

    // Cells of the header and of each line; empty when not even one line fits.
    struct TLayout {
        QRect header;
        std::vector<QRect> lines;
    };

    explicit TTopDownStationInfoPainter(TDisplaySettings& display);
    TTopDownStationInfoPainter(const TTopDownStationInfoPainter&) = delete;
    TTopDownStationInfoPainter& operator=(const TTopDownStationInfoPainter&) = delete;

    // The station and its log's settings; null settings for a log that is
    // gone draw the marker as a black X.
    void Paint(int width, int height, QPainter& target, const TSurveyLogStation& station,
               const TSurveyLogSettings* settings);
    void PaintEmpty(int width, int height, QPainter& target);

    // The content rectangle of the last paint (right and bottom outside it).
    QRect Content() const { return content_; }
    const std::vector<QString>& WrittenLines() const { return written_; }
    // The cells the station's lines (not the header) were drawn in, clipped
    // to, and their font.
    const std::vector<QRect>& WrittenCells() const { return writtenCells_; }
    const QFont& WrittenFont() const { return writtenFont_; }

    // Header and `lineCount` lines of `lineWidth` x `lineHeight` in the
    // content rectangle: one column when all fit, else columns of the
    // longest line's width from left to right.
    static TLayout LayoutLines(const QRect& content, int lineCount, int lineWidth, int lineHeight);
    // Every cell of `layout` holds a line of `lineWidth` and lies in `content`.
    static bool LinesFit(const TLayout& layout, const QRect& content, int lineWidth);

    static const QString EmptyText;

private:
    // The bitmap sized for a paint, the lines of the last one forgotten.
    QImage& Begin(int width, int height);
    void Frame(int width, int height, QPainter& canvas);
    void PaintHeader(QPainter& canvas, const QRect& cell, const QString& text, std::uint32_t colour,
                     std::uint16_t logType);

    TDisplaySettings& display_;
    QImage bitmap_;
    int lastWidth_ = 0;
    int lastHeight_ = 0;
    QRect content_;
    std::vector<QString> written_;
    std::vector<QRect> writtenCells_;
    QFont writtenFont_;
};
