#include "registration/result_figures.h"
#include "registration/similarity.h"

#include <gtest/gtest.h>

namespace {

// The figures of two picked pairs, through the scale and rotation steps.
QString figuresOf(reg::PickedPoints picks) {
    reg::Geometry g;
    reg::scaleStep(picks, g);
    reg::rotationStep(picks, g);
    return reg::scaleAndTurn(g.zoneScale, g.rotation);
}

} // namespace

TEST(ResultFigures, PickedPairsGiveScaleAndTurnAsTheUserSeesThem) {
    const struct {
        const char* what;
        reg::PickedPoints picks;
        const char* expected;
    } cases[] = {
        // The zone pair half as long as the map pair, a quarter turn counter-clockwise.
        {"worked example",
         {100, 100, 160, 180, 300, 200, 340, 170},
         "zone agrandie ×2,00, tournée de 90,0° (sens antihoraire)"},
        // A pair straight down the screen on the map (nudged to 359.427°) and to the right on
        // the zone (nudged to 271.146°).
        {"nudged pairs",
         {100, 100, 100, 200, 300, 200, 350, 200},
         "zone agrandie ×2,00, tournée de 88,3° (sens antihoraire)"},
        {"same direction, longer zone pair",
         {10, 10, 13, 14, 100, 100, 130, 140},
         "zone réduite à 1/10,00, sans rotation"},
        {"turned clockwise",
         {100, 100, 200, 110, 300, 300, 290, 400},
         "zone gardée à la même échelle, tournée de 90,0° (sens horaire)"},
        {"half a turn",
         {100, 100, 200, 150, 300, 300, 200, 250},
         "zone gardée à la même échelle, retournée d'un demi-tour"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(figuresOf(c.picks), QString::fromUtf8(c.expected)) << c.what;
}

TEST(ResultFigures, NumbersUseADecimalCommaAndSensibleUnits) {
    EXPECT_EQ(reg::frenchNumber(24.0712, 2), QStringLiteral("24,07"));
    EXPECT_EQ(reg::frenchNumber(3.0, 1), QStringLiteral("3,0"));
    EXPECT_EQ(reg::scaleAndTurn(1.0 / 124.13, 0.0),
              QStringLiteral("zone réduite à 1/124,1, sans rotation"));
    const struct {
        double metres;
        const char* expected;
    } lengths[] = {{7.14, "7,1 m"},   {71.43, "71 m"},    {999.4, "999 m"},
                   {999.6, "1,0 km"}, {3438.8, "3,4 km"}, {12500.0, "13 km"}};
    for (const auto& l : lengths)
        EXPECT_EQ(reg::groundPixel(l.metres),
                  QStringLiteral("1 pixel de zone ≈ ") + QString::fromUtf8(l.expected));
}
