#pragma once
// Where a magnified view of a picture box looks: which box pixel each point of the view shows,
// and where each box point lands in the view.
//
// The view is `size` pixels and shows the box from pixel `origin` onwards at x1. At zoom z each
// box pixel is a z x z square (nearest neighbour, no smoothing): view point v shows box pixel
// origin + floor((offset + v) / z), and box point b (pixel k's middle is k + 0.5) lands on view
// point (b - origin) * z - offset. The offset, in view pixels, stays within
// [0, size * (z - 1)], so the view always shows part of what it shows at x1. At x1 with a zero
// offset both directions are the identity shifted by `origin`.

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>

struct LoupeFrame {
    QSize size;
    QPoint origin;
    int zoom = 1;
    QPoint offset;

    // The deepest zoom of a map being marked or picked; the result's depends on its zone.
    static constexpr int kMaxZoom = 16;
    // `zoom` doubled `steps` times (halved when negative), within x1 .. `deepest`.
    static int stepped(int zoom, int steps, int deepest = kMaxZoom);

    QPoint viewToBox(QPoint view) const;
    QPointF boxToView(QPointF box) const;
    // The middle of box pixel `pixel` in the view, as a whole view pixel.
    QPoint pixelToView(QPoint pixel) const;

    // Where the view starts, counted in zoomed pixels from box pixel 0.
    QPoint start() const { return origin * zoom + offset; }

    // The start at zoom `to` that keeps the place of the box pixel under view point `at` under
    // it (to within one view pixel); `at` is first brought inside the view.
    QPoint startZoomedAbout(QPoint at, int to) const;

    // The frame of `size` at `zoom` that starts at `start`, or as near as it can: its origin
    // stays within `origins` (inclusive), as near `preferred` as showing `start` allows, and
    // its offset within range.
    static LoupeFrame placed(QSize size, int zoom, QPoint start, QRect origins, QPoint preferred);
};

// Integer division rounding toward minus infinity, and toward plus infinity.
int floorDiv(int a, int b);
int ceilDiv(int a, int b);
