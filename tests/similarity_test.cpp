#include "registration/similarity.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>

using reg::Geometry;
using reg::PickedPoints;
using reg::RegistrationError;

namespace {
// The worked example: reference pivot (100, 100), second city (160, 180); zone pivot
// (300, 200), second point (340, 170).
constexpr PickedPoints kExample{100, 100, 160, 180, 300, 200, 340, 170};

// Direction of a pair in the pair convention computed independently: from the screen's
// downward direction, clockwise on the screen.
double pairDirection(int dx, int dy) {
    const double degrees = std::atan2(-double(dx), double(dy)) * 180.0 / M_PI;
    return degrees < 0 ? degrees + 360.0 : degrees;
}

std::string fourDecimals(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

// Both steps, as the computation run calls them.
Geometry bothSteps(PickedPoints& points, Geometry g = {}) {
    reg::scaleStep(points, g);
    reg::rotationStep(points, g);
    return g;
}
} // namespace

TEST(Similarity, WorkedExample) {
    PickedPoints p = kExample;
    Geometry g;
    reg::scaleStep(p, g);
    EXPECT_EQ(g.zoneDist, 50.0);
    EXPECT_EQ(g.refDist, 100.0);
    EXPECT_EQ(g.zoneScale, 2.0);

    reg::rotationStep(p, g);
    EXPECT_EQ(p.refX2, 160);
    EXPECT_EQ(p.refY2, 180);
    EXPECT_EQ(p.zoneX2, 340);
    EXPECT_EQ(p.zoneY2, 170);
    EXPECT_DOUBLE_EQ(g.refCos, 0.6);
    EXPECT_DOUBLE_EQ(g.refSin, 0.8);
    EXPECT_DOUBLE_EQ(g.zoneCos, 0.8);
    EXPECT_DOUBLE_EQ(g.zoneSin, -0.6);
    EXPECT_DOUBLE_EQ(g.refSlope, 0.75);
    EXPECT_DOUBLE_EQ(g.zoneSlope, -40.0 / 30.0);
    EXPECT_EQ(fourDecimals(g.refBaseAngle), "36.8699");
    EXPECT_EQ(fourDecimals(g.zoneBaseAngle), "53.1301");
    EXPECT_EQ(fourDecimals(g.refAngle), "323.1301");
    EXPECT_EQ(fourDecimals(g.zoneAngle), "233.1301");
    EXPECT_EQ(fourDecimals(g.rotation), "-90.0000");
    // Degrees taken with the single-precision pi fall 2.5e-6 short of a true quarter turn.
    EXPECT_NEAR(g.rotation, -90.0000025, 1e-7);
}

TEST(Similarity, NudgesEachDegeneratePairOnItsOwn) {
    const struct {
        const char* name;
        PickedPoints picked;
        PickedPoints nudged;
    } cases[] = {
        {"reference column",
         {100, 100, 100, 200, 300, 200, 340, 170},
         {100, 100, 101, 200, 300, 200, 340, 170}},
        {"reference row",
         {100, 100, 200, 100, 300, 200, 340, 170},
         {100, 100, 200, 101, 300, 200, 340, 170}},
        {"zone column",
         {100, 100, 160, 180, 300, 200, 300, 260},
         {100, 100, 160, 180, 300, 200, 301, 260}},
        {"zone row",
         {100, 100, 160, 180, 300, 200, 250, 200},
         {100, 100, 160, 180, 300, 200, 250, 201}},
        {"both columns",
         {100, 100, 100, 50, 300, 200, 300, 260},
         {100, 100, 101, 50, 300, 200, 301, 260}},
        {"reference column, zone row",
         {100, 100, 100, 200, 300, 200, 360, 200},
         {100, 100, 101, 200, 300, 200, 360, 201}},
        {"reference row, zone column",
         {100, 100, 20, 100, 300, 200, 300, 100},
         {100, 100, 20, 101, 300, 200, 301, 100}},
        {"both rows",
         {100, 100, 200, 100, 300, 200, 250, 200},
         {100, 100, 200, 101, 300, 200, 250, 201}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PickedPoints p = c.picked;
        Geometry stale;
        stale.refAngle = stale.zoneAngle = 1234.0; // a previous run's angles must not survive
        const Geometry g = bothSteps(p, stale);
        const PickedPoints& n = c.nudged;
        EXPECT_EQ((std::array{p.refX1, p.refY1, p.refX2, p.refY2, p.zoneX1, p.zoneY1, p.zoneX2,
                              p.zoneY2}),
                  (std::array{n.refX1, n.refY1, n.refX2, n.refY2, n.zoneX1, n.zoneY1, n.zoneX2,
                              n.zoneY2}));
        // The ratios divide the nudged differences by the distances of the picks.
        EXPECT_DOUBLE_EQ(g.refCos, (n.refX2 - n.refX1) / g.refDist);
        EXPECT_DOUBLE_EQ(g.zoneSin, (n.zoneY2 - n.zoneY1) / g.zoneDist);
        EXPECT_NEAR(g.refAngle, pairDirection(n.refX2 - n.refX1, n.refY2 - n.refY1), 1e-4);
        EXPECT_NEAR(g.zoneAngle, pairDirection(n.zoneX2 - n.zoneX1, n.zoneY2 - n.zoneY1), 1e-4);
    }
}

TEST(Similarity, PairStraightDownAfterNudgeIsJustBelow360) {
    PickedPoints p{100, 100, 100, 200, 300, 200, 340, 170}; // dx = 0 -> 1, dy = 100
    const Geometry g = bothSteps(p);
    EXPECT_EQ(p.refX2, 101);
    EXPECT_DOUBLE_EQ(g.refCos, 1.0 / 100.0); // refDist keeps the value before the nudge
    EXPECT_EQ(fourDecimals(g.refAngle).substr(0, 7), "359.427");
}

TEST(Similarity, QuadrantRulesGiveTheDirectionFromDownClockwise) {
    const struct {
        int dx, dy;
        double angle;
    } cases[] = {
        {60, -80, 180 + 36.8699},  // up and right: base + 180
        {60, 80, 360 - 36.8699},   // down and right: 360 - base
        {-60, 80, 36.8699},        // down and left: base
        {-60, -80, 180 - 36.8699}, // up and left: 180 - base
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.dx << ", " << c.dy);
        PickedPoints p{300, 300, num::i16(300 + c.dx), num::i16(300 + c.dy), 10, 10, 20, 30};
        const Geometry g = bothSteps(p);
        EXPECT_NEAR(g.refAngle, c.angle, 1e-4);
        EXPECT_NEAR(g.refAngle, pairDirection(c.dx, c.dy), 1e-4);
    }
}

TEST(Similarity, SameDirectionOnBothMapsGivesNoRotationAtAll) {
    const struct {
        int dx, dy, factor;
    } cases[] = {{60, 80, 2}, {-3, 7, 5}, {-100, -1, 3}, {9, -4, 7}, {1, 250, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.dx << ", " << c.dy);
        PickedPoints p{200,
                       300,
                       num::i16(200 + c.factor * c.dx),
                       num::i16(300 + c.factor * c.dy),
                       400,
                       350,
                       num::i16(400 + c.dx),
                       num::i16(350 + c.dy)};
        const Geometry g = bothSteps(p);
        EXPECT_DOUBLE_EQ(g.zoneScale, double(c.factor));
        EXPECT_EQ(g.rotation, 0.0);
    }
}

TEST(Similarity, SamePixelTwiceIsATypedErrorThatChangesNothing) {
    const struct {
        PickedPoints picked;
        RegistrationError::Kind kind;
    } cases[] = {
        {{100, 100, 160, 180, 300, 200, 300, 200}, RegistrationError::Kind::SameZonePoint},
        {{100, 100, 100, 100, 300, 200, 340, 170}, RegistrationError::Kind::SameReferencePoint},
        {{100, 100, 100, 100, 300, 200, 300, 200}, RegistrationError::Kind::SameZonePoint},
    };
    for (const auto& c : cases) {
        Geometry g;
        g.zoneDist = 7, g.refDist = 8, g.zoneScale = 9;
        try {
            reg::scaleStep(c.picked, g);
            ADD_FAILURE() << "no error";
        } catch (const RegistrationError& e) {
            EXPECT_EQ(e.kind(), c.kind);
        }
        EXPECT_EQ(g.zoneDist, 7);
        EXPECT_EQ(g.refDist, 8);
        EXPECT_EQ(g.zoneScale, 9);
    }
}

TEST(Similarity, ScaleFollowsThePairLengthsAsPicked) {
    PickedPoints longZone{0, 0, 30, 40, 0, 0, 60, 80};
    PickedPoints shortZone{0, 0, 300, 400, 10, 10, 13, 14};
    PickedPoints columns{5, 5, 5, 105, 7, 7, 7, 57}; // nudged later, scaled as picked
    Geometry g;
    reg::scaleStep(longZone, g);
    EXPECT_EQ(g.zoneScale, 0.5);
    reg::scaleStep(shortZone, g);
    EXPECT_EQ(g.zoneScale, 100.0);
    reg::scaleStep(columns, g);
    EXPECT_EQ(g.zoneScale, 2.0);
}
