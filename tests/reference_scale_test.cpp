// The figures for the shipped pictures, checked against their generator.

#include "generator_data.h"
#include "registration/result_figures.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

TEST(ReferenceScale, MetresPerPixelFollowTheGenerator) {
    const QString script = generatorScript();
    const double kilometres = generatorValue(script, "REF_X1") - generatorValue(script, "REF_X0");
    EXPECT_DOUBLE_EQ(reg::kReferenceMetresPerPixel,
                     kilometres * 1000.0 / generatorValue(script, "MAP_W"));
}

// Annecy as pivot and Chambéry second, at their exact places on both shipped pictures: the
// generator drew the zone at 14 pixels per kilometre, turned 28 degrees counter-clockwise. The
// towns stand 24 map pixels apart, so picking their pixels leaves about 3 % on the scale and
// 2 degrees on the turn.
TEST(ReferenceScale, ExampleZoneFigures) {
    const auto t = towns();
    ASSERT_TRUE(t.count(QStringLiteral("Annecy")) && t.count(QStringLiteral("Chambéry")));
    const Town& a = t.at(QStringLiteral("Annecy"));
    const Town& c = t.at(QStringLiteral("Chambéry"));
    const double zoneScale = std::hypot(c.refX - a.refX, c.refY - a.refY) /
                             std::hypot(c.zoneX - a.zoneX, c.zoneY - a.zoneY);
    // Clockwise on the screen (y down) from the map pair's direction to the zone pair's.
    const double rotation = (std::atan2(c.zoneY - a.zoneY, c.zoneX - a.zoneX) -
                             std::atan2(c.refY - a.refY, c.refX - a.refX)) *
                            180.0 / std::numbers::pi;
    // The towns picked on their own pixels give the margins.
    auto pixel = [](double v) { return num::i16(std::lround(v)); };
    reg::PickedPoints picks{pixel(a.refX),  pixel(a.refY),  pixel(c.refX),  pixel(c.refY),
                            pixel(a.zoneX), pixel(a.zoneY), pixel(c.zoneX), pixel(c.zoneY)};
    const reg::PickedPoints picked = picks;
    reg::Geometry g;
    reg::scaleStep(picks, g);
    reg::rotationStep(picks, g);
    const reg::PickUncertainty u = reg::pickUncertainty(picked, g.rotation);
    EXPECT_EQ(reg::scaleAndTurn(zoneScale, rotation, u).toStdString(),
              "zone réduite à 1/24 (± 3 %), tournée de 28° (± 2°) à gauche");
    EXPECT_EQ(reg::groundPixel(reg::kReferenceMetresPerPixel * zoneScale,
                               u.scale + reg::kReferenceScaleSpread)
                  .toStdString(),
              "1 pixel ≈ 71 m (± 3 m)");
}
