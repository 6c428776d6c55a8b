#include "loupe_frame_text.h"
#include "registration/canvas_geometry.h"
#include "viewer/magnified_views.h"

#include <cmath>
#include <gtest/gtest.h>

using reg::ZoneStretch;

namespace {
constexpr QSize kView(723, 685);

// A zone picture whose pixels name their own place, and a canvas whose pixels name theirs in
// another colour family, so that a failure says which pixel went where.
QRgb zoneColour(int x, int y) {
    return qRgb(x & 0xFF, y & 0xFF, 0x80 | ((x >> 8) << 2) | (y >> 8));
}
QRgb canvasColour(int x, int y) {
    return qRgb(x & 0xFF, y & 0xFF, ((x >> 8) << 3) | (y >> 8));
}
QImage named(int width, int height, QRgb (*colour)(int, int)) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, colour(x, y));
    return image;
}

// The registration of a zone at `scale` with its pivot at `pivot`.
struct Placed {
    reg::PickedPoints picked;
    reg::Geometry geometry;
    reg::ZonePlacement placement;
};
Placed placed(double scale, QPoint pivot) {
    Placed p;
    p.picked.zoneX1 = num::i16(pivot.x());
    p.picked.zoneY1 = num::i16(pivot.y());
    p.geometry.zoneScale = scale;
    p.placement.zoneLeft = reg::kMapWidth - scale * pivot.x();
    p.placement.zoneTop = reg::kMapHeight - scale * pivot.y();
    return p;
}

// The zone column whose stretch interval holds canvas abscissa x, found by looking at every
// column: zone column k covers [left + (k - 1/2) s, left + (k + 1/2) s), canvas pixel centres on
// whole numbers.
int coveringColumn(double x, double left, double s, int count) {
    for (int k = 0; k < count; ++k)
        if (left + (k - 0.5) * s <= x && x < left + (k + 0.5) * s)
            return k;
    return -1;
}

// Canvas pixels per zone pixel: the scaled map length in hundredths of a millimetre, as a
// single, converted to pixels at 96 dots per inch, as a single, over the zone's pixels.
double paintedScale(double hundredths, int pixels) {
    return double(float(double(float(hundredths)) * 96.0 / 2540.0)) / pixels;
}

// Whether canvas abscissa x lies on the border of two zone columns, to within rounding.
bool onBoundary(double x, double left, double s) {
    const long double t = (static_cast<long double>(x) - left) / s + 0.5L;
    return std::fabs(t - std::round(t)) < 1e-6L;
}

// The frame at `zoom` that shows the pivots' canvas point in the middle of the view, moved by
// `shift` view pixels.
LoupeFrame aroundPivot(int zoom, QPoint shift) {
    const QPoint origin(363, 344);
    const QPoint middle(361, 342);
    const QPoint offset = (QPoint(727, 689) - origin) * zoom + QPoint(zoom, zoom) / 2 - middle;
    return {kView, origin, zoom, offset + shift};
}
} // namespace

// The zone pixel under a view pixel, on a table of zooms, frames and placements, against the
// pixel whose interval holds the view pixel's centre; and back from the zone to the view.
TEST(MagnifiedViews, ViewPixelToZonePixelAndBack) {
    const struct {
        double scale;
        QPoint pivot;
        LoupeFrame frame;
    } cases[] = {
        {2.0, {300, 200}, {kView, {363, 344}, 1, {}}},
        {2.0, {300, 200}, aroundPivot(16, {-3000, 2000})},
        {1.0 / 24.07, {437, 331}, aroundPivot(32, {0, 0})},
        {1.0 / 24.07, {437, 331}, aroundPivot(32, {-300, 201})},
        {2.0 / 905, {20, 30}, aroundPivot(512, {17, -3})},
        {2.0 / 905, {700, 627}, aroundPivot(1024, {-500, -600})},
        {1.0, {726, 0}, aroundPivot(4, {-400, 1000})},
    };
    for (const auto& c : cases) {
        const Placed p = placed(c.scale, c.pivot);
        const ZoneStretch s = ZoneStretch::of(p.placement, p.geometry, 727, 689);
        SCOPED_TRACE(describe(c.frame) + " scale " + std::to_string(c.scale));
        int onZone = 0;
        for (int v = 0; v < kView.height(); v += 37)
            for (int u = 0; u < kView.width(); u += 29) {
                const QPoint start = c.frame.start();
                const double x = (start.x() + u + 0.5) / c.frame.zoom - 0.5;
                const double y = (start.y() + v + 0.5) / c.frame.zoom - 0.5;
                const int column = coveringColumn(x, float(p.placement.zoneLeft),
                                                  paintedScale(c.scale * 19235, 727), 727);
                const int row = coveringColumn(y, float(p.placement.zoneTop),
                                               paintedScale(c.scale * 18230, 689), 689);
                if (onBoundary(x, float(p.placement.zoneLeft),
                               paintedScale(c.scale * 19235, 727)) ||
                    onBoundary(y, float(p.placement.zoneTop), paintedScale(c.scale * 18230, 689)))
                    continue; // either neighbour, by the last bit of the arithmetic
                const std::optional<QPoint> zone = viewToZone(c.frame, s, {u, v});
                ASSERT_EQ(zone.has_value(), column >= 0 && row >= 0) << u << "," << v;
                if (!zone)
                    continue;
                ++onZone;
                ASSERT_EQ(*zone, QPoint(column, row)) << u << "," << v;
                // The zone pixel's middle lands inside the view pixel's zone pixel.
                const QPointF back = zoneToView(c.frame, s, QPointF(*zone));
                EXPECT_EQ(
                    viewToZone(c.frame, s, {int(std::floor(back.x())), int(std::floor(back.y()))}),
                    zone);
            }
        EXPECT_GT(onZone, 0);
    }
    // Off the zone on every side, and with no painted zone at all.
    const Placed p = placed(1.0, {0, 0});
    const ZoneStretch s = ZoneStretch::of(p.placement, p.geometry, 727, 689);
    EXPECT_EQ(s.columnAt(726.4), -1);
    EXPECT_EQ(s.columnAt(726.6), 0);
    EXPECT_EQ(s.columnAt(727 + 726.4), 726);
    EXPECT_EQ(s.columnAt(727 + 726.6), -1);
    EXPECT_EQ(s.rowAt(688.4), -1);
    EXPECT_EQ(s.rowAt(688.6), 0);
    EXPECT_EQ(ZoneStretch::of(p.placement, placed(0, {0, 0}).geometry, 727, 689).columnAt(727), -1);
}

// At x1 the three drawn views are the canvases the run paints, pixel for pixel; magnified,
// "100" is its canvas magnified and "50" the AND of "0" and "100" as drawn.
TEST(MagnifiedViews, DrawnFromTheirSources) {
    const QImage zone = named(727, 689, zoneColour);
    const QImage map = named(reg::kCanvasWidth, reg::kCanvasHeight, canvasColour);
    for (const auto& [scale, pivot] : {std::pair{2.0, QPoint(300, 200)},
                                       {1.0 / 24.07, QPoint(437, 331)},
                                       {0.73, QPoint(10, 680)}}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        const Placed p = placed(scale, pivot);
        Surface zoneBox(727, 689, bgr(255, 255, 255));
        zoneBox.setPicture(zone);
        Surface zoneCanvas(reg::kCanvasWidth, reg::kCanvasHeight, bgr(255, 255, 255));
        reg::ZonePlacement placement;
        reg::paintScaledZone(zoneBox, zoneCanvas, p.picked, p.geometry, placement);
        const ResultSources sources{zoneBox.image(),
                                    ZoneStretch::of(placement, p.geometry, 727, 689),
                                    zoneCanvas.image(), map};
        for (QPoint origin : {QPoint(0, 0), QPoint(363, 344), QPoint(727, 689)}) {
            const LoupeFrame frame{kView, origin, 1, {}};
            const QRect shown(origin, kView);
            EXPECT_EQ(drawResultView(ResultView::Zone, frame, sources),
                      zoneCanvas.image().copy(shown));
            EXPECT_EQ(drawResultView(ResultView::Map, frame, sources), map.copy(shown));
            QImage composite = map.copy(shown);
            const QImage zoneShown = zoneCanvas.image().copy(shown);
            for (int y = 0; y < composite.height(); ++y)
                for (int x = 0; x < composite.width(); ++x)
                    composite.setPixel(x, y, composite.pixel(x, y) & zoneShown.pixel(x, y));
            EXPECT_EQ(drawResultView(ResultView::Both, frame, sources), composite);
        }
        for (const LoupeFrame& frame : {aroundPivot(32, {100, -200}), aroundPivot(1024, {0, 0})}) {
            SCOPED_TRACE(describe(frame));
            const QImage zero = drawResultView(ResultView::Zone, frame, sources);
            const QImage hundred = drawResultView(ResultView::Map, frame, sources);
            const QImage fifty = drawResultView(ResultView::Both, frame, sources);
            for (int v = 0; v < kView.height(); v += 7)
                for (int u = 0; u < kView.width(); u += 5) {
                    const QPoint c = frame.viewToBox({u, v});
                    ASSERT_EQ(hundred.pixel(u, v), map.pixel(c)) << u << "," << v;
                    const std::optional<QPoint> z = viewToZone(frame, sources.stretch, {u, v});
                    ASSERT_EQ(zero.pixel(u, v), z ? zone.pixel(*z) : zoneCanvas.image().pixel(c))
                        << u << "," << v;
                    ASSERT_EQ(fifty.pixel(u, v), zero.pixel(u, v) & hundred.pixel(u, v));
                }
        }
    }
}

// The deepest zoom: the first power of two at which a zone pixel covers a screen pixel, within
// x16 .. x1024.
TEST(MagnifiedViews, DeepestZoomReachesTheZonesPixels) {
    const struct {
        double scale;
        int deepest;
    } cases[] = {{2.0, 16},          {1.0, 16},         {1.0 / 16, 16}, {1.0 / 16.5, 32},
                 {1.0 / 24.07, 32},  {1.0 / 32, 32},    {1.0 / 33, 64}, {2.0 / 905, 512},
                 {1.0 / 1024, 1024}, {1.0 / 5000, 1024}};
    for (const auto& c : cases)
        EXPECT_EQ(deepestResultZoom(c.scale), c.deepest) << c.scale;
    EXPECT_EQ(LoupeFrame::stepped(16, 1, deepestResultZoom(1.0 / 24.07)), 32);
    EXPECT_EQ(LoupeFrame::stepped(32, 5, 32), 32);
    EXPECT_EQ(LoupeFrame::stepped(16, 1), 16); // the maps stop at x16
}
