#pragma once
// Where a busy bar's block must lie, from the bar's rectangle alone: the
// track is the bar inset by 2 on every side, the block a quarter of the
// track wide, its left edge a twentieth of the track further on each frame,
// and what passes the right end comes back in at the left.
#include <cstdlib>
#include <string>
#include <vector>

#include <QColor>
#include <QImage>
#include <QRect>
#include <QRegion>

struct TMarqueeGeometry {
    QRect Track;
    int BlockWidth;

    explicit TMarqueeGeometry(const QRect& bar) : Track(bar.adjusted(2, 2, -2, -2)), BlockWidth(Track.width() / 4) {}

    int BlockLeft(int frame) const { return Track.left() + Track.width() * frame / 20; }

    bool OnBlock(int frame, int x) const
    {
        const int along = x - BlockLeft(frame);
        return (along >= 0 && along < BlockWidth) || (along + Track.width() >= 0 && along + Track.width() < BlockWidth);
    }

    // The block's pixels, the part past the right end at the left.
    QRegion Block(int frame) const
    {
        QRegion block;
        for (int x = Track.left(); x <= Track.right(); ++x)
            if (OnBlock(frame, x)) block += QRect(x, Track.top(), 1, Track.height());
        return block;
    }

    struct TProbes {
        int OnBlock = 0;
        int Off = 0;
        std::vector<std::string> Wrong;  // "x,y colour" of each pixel that is not what the frame puts there
    };

    // Probes the track's top, middle and bottom rows of `image` (in the
    // coordinates the bar's rectangle was given in): the highlight on the
    // block, something far from it on the rest of the groove. Pixels at the
    // block's edges, which either rounding may claim, are left out.
    TProbes Probe(const QImage& image, int frame, const QColor& highlight) const
    {
        TProbes probes;
        for (int x = Track.left(); x <= Track.right(); ++x) {
            if (OnBlock(frame, x - 1) != OnBlock(frame, x + 1)) continue;
            for (const int y : {Track.top(), Track.center().y(), Track.bottom()}) {
                const QColor c = image.pixelColor(x, y);
                const int distance = std::abs(c.red() - highlight.red()) + std::abs(c.green() - highlight.green()) +
                                     std::abs(c.blue() - highlight.blue());
                const bool on = OnBlock(frame, x);
                (on ? probes.OnBlock : probes.Off)++;
                if (on ? distance != 0 : distance <= 60)
                    probes.Wrong.push_back(std::to_string(x) + "," + std::to_string(y) + " " + c.name().toStdString());
            }
        }
        return probes;
    }
};
