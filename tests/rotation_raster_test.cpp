#include "registration/canvas_geometry.h"
#include "registration/rotation_raster.h"
#include "registration/similarity.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using num::i16;
using reg::PixelState;

namespace {
constexpr BgrColour kWorkBackground = 0x00F3DCAC;
constexpr BgrColour kResultBackground = bgr(1, 2, 3);

std::string fourDecimals(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

// Every map pixel gets its own colour, so a canvas pixel tells which source pixel it shows.
BgrColour codeOf(int x, int y) {
    return BgrColour((y << 10 | x) + 1);
}
struct Source {
    int x, y;
    bool operator==(const Source&) const = default;
};
Source sourceOf(BgrColour colour) {
    return {(colour - 1) & 1023, (colour - 1) >> 10};
}

void fillCoded(Surface& map) {
    const Surface::PixelEdit edit = map.editAll();
    for (int y = 0; y < map.height(); ++y) {
        QRgb* row = edit.row(y);
        for (int x = 0; x < map.width(); ++x)
            row[x] = toQRgb(codeOf(x, y));
    }
}

// The three surfaces of the raster, as the window sets them up.
struct Canvases {
    Surface map{reg::kMapWidth, reg::kMapHeight, bgr(255, 255, 255)};
    Surface work{reg::kCanvasWidth, reg::kCanvasHeight, kWorkBackground, 2};
    Surface result{reg::kCanvasWidth, reg::kCanvasHeight, kResultBackground, 2};
    PixelState state;
    std::vector<int> progress;

    bool rotate(i16 refX1, i16 refY1, double rotation, bool literal = false, int stopAt = -1) {
        const reg::ColumnProgress perColumn = [this, stopAt](int p) {
            progress.push_back(p);
            return int(progress.size()) - 1 != stopAt;
        };
        return literal ? reg::rotateReferenceLiteral(map, work, result, refX1, refY1, rotation,
                                                     state, perColumn)
                       : reg::rotateReference(map, work, result, refX1, refY1, rotation, state,
                                              perColumn);
    }
    BgrColour at(int x, int y) const { return work.point(float(x), float(y)); }
};

class Raster : public ::testing::Test {
protected:
    Raster() { fillCoded(c.map); }
    Canvases c;
};

// The rotation of the worked example (a quarter turn counter-clockwise on the screen).
double exampleRotation() {
    reg::PickedPoints p{100, 100, 160, 180, 300, 200, 340, 170};
    reg::Geometry g;
    reg::scaleStep(p, g);
    reg::rotationStep(p, g);
    return g.rotation;
}

bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void expectSameState(const PixelState& a, const PixelState& b) {
    EXPECT_EQ(a.pixelColor, b.pixelColor);
    const double fa[] = {a.pixelDist,      a.pixelCos,   a.pixelSin,   a.pixelSlope,
                         a.pixelBaseAngle, a.pixelAngle, a.targetAngle};
    const double fb[] = {b.pixelDist,      b.pixelCos,   b.pixelSin,   b.pixelSlope,
                         b.pixelBaseAngle, b.pixelAngle, b.targetAngle};
    for (std::size_t i = 0; i < std::size(fa); ++i)
        EXPECT_TRUE(sameBits(fa[i], fb[i])) << "field " << i << ": " << fa[i] << " vs " << fb[i];
}

int differingPixels(const QImage& a, const QImage& b) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}
} // namespace

TEST(RasterPixel, WorkedExampleLandsOnTheZonePoints) {
    const double rotation = exampleRotation();
    const struct {
        i16 x, y;
        const char *dist, *angle, *target;
        int canvasX, canvasY;
    } cases[] = {{200, 50, "111.8034", "26.5651", "116.5651", 677, 589},
                 {160, 180, "100.0000", "306.8699", "396.8699", 807, 629}};
    for (const auto& c : cases) {
        PixelState s;
        const reg::DotPosition dot = reg::placePixel(c.x, c.y, 100, 100, rotation, s);
        EXPECT_EQ(fourDecimals(s.pixelDist), c.dist);
        EXPECT_EQ(fourDecimals(s.pixelAngle), c.angle);
        EXPECT_EQ(fourDecimals(s.targetAngle), c.target);
        EXPECT_EQ(Surface::pixelIndex(dot.x), c.canvasX);
        EXPECT_EQ(Surface::pixelIndex(dot.y), c.canvasY);
    }
}

TEST(RasterPixel, QuadrantRulesGiveTheDirectionFromRightCounterClockwise) {
    const struct {
        int dx, dy;
        double angle;
    } cases[] = {
        {-80, 60, 180 + 36.8699},  // down and left: base + 180
        {80, 60, 360 - 36.8699},   // down and right: 360 - base
        {80, -60, 36.8699},        // up and right: base
        {-80, -60, 180 - 36.8699}, // up and left: 180 - base
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.dx << ", " << c.dy);
        PixelState s;
        const reg::DotPosition dot =
            reg::placePixel(i16(300 + c.dx), i16(300 + c.dy), 300, 300, 0.0, s);
        EXPECT_NEAR(s.pixelAngle, c.angle, 1e-4);
        // Without rotation the dot keeps the pixel's offset.
        EXPECT_NEAR(dot.x, 727 + c.dx, 1e-3);
        EXPECT_NEAR(dot.y, 689 + c.dy, 1e-3);
    }
}

TEST(RasterPixel, NoVerticalOffsetKeepsThePreviousPixelAngle) {
    for (double previous : {0.0, 90.0, 269.9}) {
        PixelState s;
        s.pixelAngle = previous;
        reg::placePixel(101, 0, 100, 0, 0.0, s);
        EXPECT_EQ(s.pixelSin, 0.0);
        EXPECT_EQ(s.pixelAngle, previous);
    }
}

TEST(RasterLandmarks, LandWhereTheSimilaritySays) {
    // 3 x 3 landmark blocks; a pixel's offset from the pivot turns clockwise on the screen.
    const struct {
        i16 refX1, refY1;
        double rotation;
    } cases[] = {
        {100, 100, exampleRotation()}, {363, 344, 33.3}, {700, 20, -147.0}, {5, 680, 181.0}};
    const int landmarks[][2] = {{200, 50}, {160, 180}, {400, 300}, {650, 600}, {30, 640}};
    const BgrColour colours[] = {bgr(255, 0, 0), bgr(0, 255, 0), bgr(0, 0, 255), bgr(255, 255, 0),
                                 bgr(0, 255, 255)};
    for (const auto& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.refX1 << ", " << k.refY1 << ", " << k.rotation);
        Canvases c;
        c.map.setDrawWidth(3);
        for (std::size_t i = 0; i < std::size(landmarks); ++i)
            c.map.pset(float(landmarks[i][0]), float(landmarks[i][1]), colours[i]);
        ASSERT_TRUE(c.rotate(k.refX1, k.refY1, k.rotation));
        const double r = k.rotation * M_PI / 180.0;
        for (std::size_t i = 0; i < std::size(landmarks); ++i) {
            const double dx = landmarks[i][0] - k.refX1, dy = landmarks[i][1] - k.refY1;
            const long x = std::lround(727 + dx * std::cos(r) - dy * std::sin(r));
            const long y = std::lround(689 + dx * std::sin(r) + dy * std::cos(r));
            if (x < 1 || y < 1 || x >= reg::kCanvasWidth - 1 || y >= reg::kCanvasHeight - 1)
                continue;
            bool found = false;
            for (int j = -1; j <= 1; ++j)
                for (int i2 = -1; i2 <= 1; ++i2)
                    found |= c.at(int(x) + i2, int(y) + j) == colours[i];
            EXPECT_TRUE(found) << "landmark " << i << " expected near " << x << ", " << y;
        }
    }
}

TEST_F(Raster, WorkedExampleThroughTheWholeRaster) {
    c.map.setDrawWidth(3);
    c.map.pset(200, 50, bgr(255, 0, 0));
    c.map.pset(160, 180, bgr(0, 0, 255));
    ASSERT_TRUE(c.rotate(100, 100, exampleRotation()));
    EXPECT_EQ(c.at(677, 589), bgr(255, 0, 0));
    EXPECT_EQ(c.at(807, 629), bgr(0, 0, 255));
    EXPECT_EQ(c.result.image(), c.work.image());
}

TEST_F(Raster, RotationZeroIsAPureShiftApartFromThePivotColumnAndRow) {
    const i16 px = 300, py = 200;
    ASSERT_TRUE(c.rotate(px, py, 0.0));
    // A dot covers the 2 x 2 block up and left of its pixel, and the later dots of the next
    // column and row cover the rest: source (x, y) shows at canvas (726 + dx, 688 + dy).
    for (int y = 0; y < reg::kMapHeight; ++y) {
        if (y == py || y == py + 1)
            continue;
        for (int x = 0; x < reg::kMapWidth; ++x) {
            if (x == px || (x == px + 1 && y == 0)) // (px + 1, 0) is never read
                continue;
            ASSERT_EQ(sourceOf(c.at(726 + x - px, 688 + y - py)), (Source{x, y})) << x << ", " << y;
        }
    }
    // The pivot row is drawn one row lower, where row py + 1 belongs; that row is never read.
    for (int x : {0, 299, 301, 302, 726})
        EXPECT_EQ(sourceOf(c.at(726 + x - px, 689)), (Source{x, py})) << x;
    // The canvas centre shows the pivot row's pixel of the column after the pivot.
    EXPECT_EQ(sourceOf(c.at(727, 689)), (Source{px + 1, py}));
    // Of the pivot column only its first pixel is drawn, where (px + 1, 0) belongs.
    EXPECT_EQ(sourceOf(c.at(727, 688 - py)), (Source{px, 0}));
    for (int y = 0; y < c.work.height(); ++y)
        for (int x = 0; x < c.work.width(); ++x) {
            const BgrColour colour = c.at(x, y);
            if (colour == kWorkBackground)
                continue;
            const Source s = sourceOf(colour);
            ASSERT_FALSE(s.x == px && s.y != 0) << x << ", " << y;
            ASSERT_NE(s.y, py + 1) << x << ", " << y;
        }
}

TEST_F(Raster, PivotInTheLastColumnsAndTheEdgeRows) {
    // Rotation 0 keeps offsets, so each case shows its own effect at a known place.
    {
        SCOPED_TRACE("column 725: the pivot pass is the last one");
        ASSERT_TRUE(c.rotate(725, 300, 0.0));
        EXPECT_EQ(c.progress.back(), 99);
        EXPECT_EQ(sourceOf(c.at(727, 689 + 100)), (Source{726, 401}));
        EXPECT_EQ(sourceOf(c.state.pixelColor), (Source{726, 688}));
    }
    {
        SCOPED_TRACE("column 726: the pass reads outside the map and draws nothing there");
        Canvases d;
        fillCoded(d.map);
        ASSERT_TRUE(d.rotate(726, 300, 0.0));
        EXPECT_EQ(d.progress.back(), 100);
        EXPECT_EQ(d.state.pixelColor, kNoColour);
        for (int y = 0; y < d.work.height(); ++y)
            for (int x = 727; x < d.work.width(); ++x) {
                const bool firstPixelDot = x <= 728 && (y == 388 || y == 389);
                ASSERT_EQ(d.at(x, y), firstPixelDot ? codeOf(726, 0) : kWorkBackground)
                    << x << ", " << y;
            }
    }
    {
        SCOPED_TRACE("row 688: the pivot row is drawn as row 689 and ends the column");
        Canvases d;
        fillCoded(d.map);
        ASSERT_TRUE(d.rotate(300, 688, 0.0));
        EXPECT_EQ(sourceOf(d.at(726 + 50, 689)), (Source{350, 688}));
        EXPECT_EQ(sourceOf(d.at(726 + 50, 688)), (Source{350, 687}));
        for (int x = 0; x < d.work.width(); ++x)
            ASSERT_EQ(d.at(x, 691), kWorkBackground) << x;
        EXPECT_EQ(sourceOf(d.state.pixelColor), (Source{726, 688}));
    }
}

TEST_F(Raster, PivotOnRowZeroDrawsItsFirstPixelWithTheCarriedAngle) {
    // The pivot column's first pixel has offset (1, 0): it takes the angle of the pixel before
    // it, here (299, 688) of the previous column, pointing almost straight down the screen.
    // Its dot lands on (727, 690) instead of (728, 689); the next column hides its right half.
    ASSERT_TRUE(c.rotate(300, 0, 0.0));
    EXPECT_EQ(c.at(726, 689), codeOf(300, 0));
    EXPECT_EQ(c.at(726, 690), codeOf(300, 0));
    // In that pass the row tie-break never fires, so row 1 of column 301 is read.
    EXPECT_EQ(sourceOf(c.at(727, 689)), (Source{301, 1}));

    // With the pivot in the first column the angle comes from the previous run.
    const struct {
        double carried;
        int y;
    } cases[] = {{90.0, 687}, {270.0, 689}, {0.0, -1}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.carried);
        Canvases d;
        fillCoded(d.map);
        d.state.pixelAngle = k.carried;
        ASSERT_TRUE(d.rotate(0, 0, 0.0));
        if (k.y >= 0) {
            EXPECT_EQ(d.at(726, k.y), codeOf(0, 0));
            EXPECT_EQ(d.at(726, k.y + 1), codeOf(0, 0));
        } else { // angle 0 puts it where it belongs, under the later dots
            for (int y = 0; y < d.work.height(); ++y)
                ASSERT_NE(d.at(726, y), codeOf(0, 0)) << y;
        }
    }
}

TEST_F(Raster, ReportsProgressPerColumnAndStopsWhenAsked) {
    ASSERT_TRUE(c.rotate(300, 200, 45.0));
    ASSERT_EQ(c.progress.size(), 726u); // the pivot column's pass also covers the next one
    EXPECT_EQ(c.progress.front(), 0);
    EXPECT_EQ(c.progress[100], 13); // column 100
    EXPECT_EQ(c.progress[301], 41); // column 302, after the pivot pass
    EXPECT_EQ(c.progress.back(), 100);

    Canvases stopped;
    fillCoded(stopped.map);
    const QImage resultBefore = stopped.result.image().copy();
    EXPECT_FALSE(stopped.rotate(300, 200, 45.0, false, 50));
    EXPECT_EQ(stopped.progress.size(), 51u);
    EXPECT_EQ(stopped.result.image(), resultBefore);
    EXPECT_EQ(sourceOf(stopped.state.pixelColor), (Source{49, 688}));
    EXPECT_NE(stopped.work.image(), c.work.image()); // only 50 columns were drawn
}

TEST(RasterFastPath, MatchesTheLiteralLoopPixelForPixel) {
    std::mt19937 random(20240611);
    Canvases fast, literal;
    for (Canvases* c : {&fast, &literal}) {
        std::mt19937 colours(7);
        const Surface::PixelEdit edit = c->map.editAll();
        for (int y = 0; y < c->map.height(); ++y) {
            QRgb* row = edit.row(y);
            for (int x = 0; x < c->map.width(); ++x)
                row[x] = QRgb(colours());
        }
    }
    struct Case {
        int refX1, refY1;
        double rotation;
        int stopAt;
    };
    std::vector<Case> cases = {
        {0, 0, 0.0, -1},
        {726, 688, 90.0, -1},
        {725, 0, -90.0, -1},
        {0, 688, 180.0, -1},
        {363, 0, 1e-9, -1},
        {726, 0, -1e-7, -1},
        {100, 100, exampleRotation(), -1},
        {0, 0, 45.0, -1},
        {300, 344, -180.0, -1},
        {1, 687, 270.0, -1},
        {500, 250, 30.0, 200},
        {0, 344, 359.999, -1},
        {5, 680, 181.0, -1}, // pivot near a corner, a half-turn: the map runs up and left
    };
    std::uniform_int_distribution<int> column(0, 726), row(0, 688);
    std::uniform_real_distribution<double> angle(-360.0, 360.0);
    for (int i = 0; i < 16; ++i)
        cases.push_back({column(random), row(random), angle(random), -1});

    // The canvases and the state carry over from case to case, as between runs.
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.refX1 << ", " << k.refY1 << ", " << k.rotation);
        fast.progress.clear();
        literal.progress.clear();
        const bool fastDone = fast.rotate(i16(k.refX1), i16(k.refY1), k.rotation, false, k.stopAt);
        const bool literalDone =
            literal.rotate(i16(k.refX1), i16(k.refY1), k.rotation, true, k.stopAt);
        EXPECT_EQ(fastDone, literalDone);
        EXPECT_EQ(fast.progress, literal.progress);
        ASSERT_EQ(differingPixels(fast.work.image(), literal.work.image()), 0);
        EXPECT_EQ(fast.result.image(), literal.result.image());
        expectSameState(fast.state, literal.state);
    }
}

TEST(RasterFastPath, PassesOnAnErrorOfTheProgressCallback) {
    Canvases c;
    fillCoded(c.map);
    const reg::ColumnProgress failing = [](int progress) {
        if (progress == 10)
            throw std::runtime_error("window gone");
        return true;
    };
    EXPECT_THROW(reg::rotateReference(c.map, c.work, c.result, 300, 200, 12.0, c.state, failing),
                 std::runtime_error);
    EXPECT_EQ(c.result.image().pixel(727, 689), toQRgb(kResultBackground)); // nothing copied
}

TEST(RasterFastPath, RejectsARotationThatIsNotANumberBeforeDrawing) {
    Canvases c;
    const QImage before = c.work.image().copy();
    EXPECT_THROW(c.rotate(10, 10, std::nan("")), num::ArithmeticError);
    EXPECT_THROW(c.rotate(10, 10, INFINITY, true), num::ArithmeticError);
    EXPECT_EQ(c.work.image(), before);
    EXPECT_TRUE(c.progress.empty());
}

TEST(RasterFastPath, MatchesTheLiteralLoopForRotationsFarOutsideWhatPicksGive) {
    // The literal loop rounds the turned angle of every pixel; far out its dots move by more
    // than the fast path's rounding margin, so those rotations must still come out the same.
    Canvases fast, literal;
    for (Canvases* c : {&fast, &literal})
        fillCoded(c->map);
    const struct {
        int refX1, refY1;
        double rotation;
    } cases[] = {{363, 344, 3.7e11}, {100, 600, -2.9e12},  {700, 20, 1.3e15},
                 {5, 5, 1e300},      {363, 344, 999999.7}, {420, 17, -1e6 - 0.5}};
    for (const auto& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.refX1 << ", " << k.refY1 << ", " << k.rotation);
        ASSERT_TRUE(fast.rotate(i16(k.refX1), i16(k.refY1), k.rotation));
        ASSERT_TRUE(literal.rotate(i16(k.refX1), i16(k.refY1), k.rotation, true));
        ASSERT_EQ(differingPixels(fast.work.image(), literal.work.image()), 0);
        expectSameState(fast.state, literal.state);
    }
}
