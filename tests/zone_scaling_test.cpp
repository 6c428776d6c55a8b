/*
 * Checks reg::paintScaledZone, which paints the zone map onto the canvas scaled by
 * geometry.zoneScale so that the zone pivot (zoneX1, zoneY1) lands on canvas pixel (727, 689), and
 * reports the zone's top-left in ZonePlacement. The fixture stamps coloured 8 x 8 landmark blocks
 * on a white map and starts the canvas grey, so painted and untouched pixels can be told apart.
 * Each test calls paint with a scale and a pivot, then samples canvas pixels.
 */
#include "registration/canvas_geometry.h"
#include "registration/zone_scaling.h"

#include <cmath>
#include <gtest/gtest.h>

using reg::Geometry;
using reg::PickedPoints;
using reg::ZonePlacement;

namespace {
constexpr BgrColour kWhite = bgr(255, 255, 255);
constexpr BgrColour kGrey = bgr(200, 200, 200);
constexpr BgrColour kRed = bgr(255, 0, 0);
constexpr BgrColour kBlue = bgr(0, 0, 255);

struct Landmark {
    int x, y; // top-left of an 8 x 8 block on the zone map
    BgrColour colour;
};
// The block at (296, 196) spans 296..303 on both axes, so the pivot (300, 200) falls inside it.
constexpr Landmark kLandmarks[] = {{20, 30, bgr(250, 10, 10)},
                                   {700, 650, bgr(10, 250, 10)},
                                   {350, 100, bgr(10, 10, 250)},
                                   {296, 196, bgr(120, 60, 30)}, // around the pivot (300, 200)
                                   {500, 400, bgr(30, 90, 160)}};

// A zone map with landmark blocks and a grey canvas, so that what the painting leaves alone
// shows.
class ZoneScaling : public ::testing::Test {
protected:
    ZoneScaling() {
        // A draw width of 1 makes each pset write a single pixel, so every block is exactly 8 x 8.
        zoneMap.setDrawWidth(1);
        for (const Landmark& m : kLandmarks)
            for (int j = 0; j < 8; ++j)
                for (int i = 0; i < 8; ++i)
                    zoneMap.pset(float(m.x + i), float(m.y + j), m.colour);
    }

    ZonePlacement paint(double scale, num::i16 pivotX, num::i16 pivotY) {
        // Only the zone pivot and the scale are set; every other field of PickedPoints and
        // Geometry keeps its default.
        PickedPoints points;
        points.zoneX1 = pivotX;
        points.zoneY1 = pivotY;
        Geometry geometry;
        geometry.zoneScale = scale;
        ZonePlacement placement;
        reg::paintScaledZone(zoneMap, canvas, points, geometry, placement);
        return placement;
    }

    BgrColour at(int x, int y) const { return canvas.point(float(x), float(y)); }

    Surface zoneMap{reg::kMapWidth, reg::kMapHeight, kWhite};
    // The grey canvas differs from the map's white, so pixels outside the painted zone remain
    // distinguishable.
    Surface canvas{reg::kCanvasWidth, reg::kCanvasHeight, kGrey};
};
} // namespace

TEST_F(ZoneScaling, WorkedExamplePutsBothZonePointsWhereTheReferencePairIs) {
    zoneMap.pset(340, 170, kRed);
    zoneMap.pset(300, 200, kBlue);
    const ZonePlacement placement = paint(2.0, 300, 200);
    // zoneLeft = 727 - 2 * 300 = 127 and zoneTop = 689 - 2 * 200 = 289. The red pixel (340, 170)
    // then lands at 727 + 2 * 40 = 807 and 689 + 2 * -30 = 629.
    EXPECT_EQ(placement.zoneLeft, 127.0);
    EXPECT_EQ(placement.zoneTop, 289.0);
    EXPECT_EQ(at(807, 629), kRed);
    EXPECT_EQ(at(727, 689), kBlue);
}

TEST_F(ZoneScaling, ZonePixelsLandAtTheScaledOffsetFromTheCentre) {
    const struct {
        double scale;
        num::i16 pivotX, pivotY;
    } cases[] = {{2.0, 300, 200}, {1.5, 300, 200}, {1.0, 0, 0},
                 {0.5, 300, 200}, {0.37, 700, 10}, {3.25, 350, 110}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "scale " << c.scale);
        // cls() runs between cases, so a block painted at an earlier scale cannot pass for this
        // one.
        canvas.cls();
        paint(c.scale, c.pivotX, c.pivotY);
        for (const Landmark& m : kLandmarks) {
            // The 3.5 aims at each block's centre, so rounding stays inside the scaled block even
            // at scale 0.37, where a block is about three pixels wide. Targets off the canvas are
            // skipped.
            const long x = std::lround(727 + c.scale * (m.x + 3.5 - c.pivotX));
            const long y = std::lround(689 + c.scale * (m.y + 3.5 - c.pivotY));
            if (x < 0 || y < 0 || x >= canvas.width() || y >= canvas.height())
                continue;
            EXPECT_EQ(at(int(x), int(y)), m.colour) << m.x << ", " << m.y;
        }
    }
}

TEST_F(ZoneScaling, SmallerZoneKeepsTheCanvasAroundIt) {
    // Scale 0.5 about (300, 200): the zone covers x 577 .. ~940 and y 589 .. ~933.
    paint(0.5, 300, 200);
    // Samples sit two pixels either side of each edge, so rounding at the boundary does not affect
    // the result.
    EXPECT_EQ(at(575, 689), kGrey);
    EXPECT_EQ(at(579, 689), kWhite);
    EXPECT_EQ(at(938, 689), kWhite);
    EXPECT_EQ(at(942, 689), kGrey);
    EXPECT_EQ(at(727, 587), kGrey);
    EXPECT_EQ(at(727, 591), kWhite);
    EXPECT_EQ(at(727, 936), kGrey);
}

TEST_F(ZoneScaling, LargerZoneIsClippedAtTheCanvasEdges) {
    // Scale 3 about (700, 680): the zone starts far above and left of the canvas.
    const ZonePlacement placement = paint(3.0, 700, 680);
    // zoneLeft = 727 - 3 * 700 = -1373 and zoneTop = 689 - 3 * 680 = -1351. Painting is clipped to
    // the canvas.
    EXPECT_LT(placement.zoneLeft, 0);
    EXPECT_LT(placement.zoneTop, 0);
    EXPECT_EQ(at(0, 0), kWhite);
    EXPECT_EQ(at(800, 700), kWhite);
    EXPECT_EQ(at(815, 689), kGrey); // right of 727 + 3 * 27
    EXPECT_EQ(at(727, 724), kGrey); // below 689 + 3 * 9
}

TEST_F(ZoneScaling, ScaleZeroPaintsNothing) {
    canvas.setDrawWidth(5);
    canvas.line(10, 10, 1400, 1300, kRed);
    const QImage before = canvas.image().copy();
    const ZonePlacement placement = paint(0.0, 300, 200);
    // At scale 0 both offsets reduce to the centre, and the canvas, including the thick red line,
    // must stay exactly as before.
    EXPECT_EQ(placement.zoneLeft, 727.0);
    EXPECT_EQ(placement.zoneTop, 689.0);
    EXPECT_EQ(canvas.image(), before);
}

TEST_F(ZoneScaling, PicturesOfAnotherSizeArePaintedThroughTheMapSizedImage) {
    QImage small(400, 300, QImage::Format_RGB32);
    small.fill(toQRgb(kRed));
    zoneMap.setPicture(small);
    paint(1.0, 0, 0);
    // A 400 x 300 picture at pivot (0, 0) covers canvas 727..1126 by 689..988. Beyond that the
    // map's white background is painted rather than the grey canvas, so the whole map-sized image
    // is drawn.
    EXPECT_EQ(at(727 + 399, 689 + 299), kRed);
    EXPECT_EQ(at(727 + 400, 689 + 10), kWhite); // the box background around the picture
    EXPECT_EQ(at(727 + 10, 689 + 300), kWhite);

    QImage large(900, 800, QImage::Format_RGB32);
    large.fill(toQRgb(kBlue));
    zoneMap.setPicture(large);
    canvas.cls();
    paint(1.0, 100, 100);
    // With pivot (100, 100) the zone starts at (627, 589), so canvas column 1353 is map column 726
    // and canvas row 1277 is map row 688.
    EXPECT_EQ(at(727 + 626, 689 + 588), kBlue); // the map's last column and row
    EXPECT_EQ(at(727 + 627, 689 + 300), kGrey); // the picture is cut at the box edge
    EXPECT_EQ(at(727 + 300, 689 + 589), kGrey);
}
