#include "numeric/numeric.h"
#include "registration/result_figures.h"
#include "registration/similarity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

// The figures of two picked pairs, through the scale and rotation steps.
QString figuresOf(reg::PickedPoints picks) {
    const reg::PickedPoints picked = picks;
    reg::Geometry g;
    reg::scaleStep(picks, g);
    reg::rotationStep(picks, g);
    const reg::PickUncertainty u = reg::pickUncertainty(picked, g.rotation);
    const QString advice = reg::figuresAdvice(g.rotation, u);
    return reg::scaleAndTurn(g.zoneScale, g.rotation, u) +
           (advice.isEmpty() ? QString() : QStringLiteral(" — ") + advice);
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
         "zone agrandie ×2,00 (± 2 %), tournée de 90° (± 1°) à gauche"},
        // A pair straight down the screen on the map (nudged to 359.427°) and to the right on
        // the zone (nudged to 271.146°): the nudges' 1.7° shift widens the turn's margin.
        {"nudged pairs",
         {100, 100, 100, 200, 300, 200, 350, 200},
         "zone agrandie ×2,00 (± 2 %), tournée de 88° (± 3°) à gauche"},
        // Two towns 24 map pixels apart, on a zone 24 times finer.
        {"towns close together on the map",
         {614, 488, 606, 511, 430, 120, 90, 600},
         "zone réduite à 1/24 (± 3 %), tournée de 16° (± 2°) à droite"},
        {"long pairs",
         {100, 100, 500, 400, 100, 100, 600, 700},
         "zone réduite à 1/1,56 (± 0,2 %), tournée de 13,3° (± 0,1°) à droite"},
        {"same direction, longer zone pair",
         {10, 10, 13, 14, 100, 100, 130, 140},
         "zone réduite à 1/10 (± 16 %), sans rotation (± 9°) — choisissez des villes "
         "plus éloignées"},
        {"turned clockwise",
         {100, 100, 200, 110, 300, 300, 290, 400},
         "zone à la même échelle (± 1 %), tournée de 90,0° (± 0,6°) à droite"},
        // Short of half a turn, as the picks' error leaves zone points picked in the wrong order.
        {"about 160°",
         {100, 100, 200, 100, 300, 300, 206, 334},
         "zone à la même échelle (± 1 %), tournée de 160° (± 1°) à droite — pivot de la zone "
         "cliqué en premier ?"},
        {"half a turn",
         {100, 100, 200, 150, 300, 300, 200, 250},
         "zone à la même échelle (± 1 %), retournée d'un demi-tour (± 0,6°) — pivot de la "
         "zone cliqué en premier ?"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(figuresOf(c.picks).toStdString(), c.expected) << c.what;
}

// Zone points picked in the wrong order come out about half a turn from the true turn, give or
// take the picks' error: any turn of 150° or more either way gets the advice on their order,
// which goes before the advice on towns too close together.
TEST(ResultFigures, ANearHalfTurnAsksAboutTheOrderOfTheZonePoints) {
    const QString order = QStringLiteral("pivot de la zone cliqué en premier ?");
    const QString towns = QStringLiteral("choisissez des villes plus éloignées");
    const struct {
        double rotation, scaleUncertainty;
        QString advice;
    } cases[] = {
        {160.0, 0.02, order}, {-160.0, 0.02, order}, {200.0, 0.02, order},  {-200.0, 0.02, order},
        {520.0, 0.02, order}, {150.0, 0.02, order},  {-150.0, 0.02, order}, {149.9, 0.02, {}},
        {-149.9, 0.02, {}},   {210.1, 0.02, {}},     {30.0, 0.02, {}},      {30.0, 0.2, towns},
        {160.0, 0.2, order},  {0.0, 0.10, {}},       {0.0, 0.1001, towns},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reg::figuresAdvice(c.rotation, {c.scaleUncertainty, 1.0}), c.advice)
            << c.rotation << "° ± " << c.scaleUncertainty * 100 << " %";
}

// A value shows no digit finer than its uncertainty; the uncertainty shows one digit.
TEST(ResultFigures, DigitsFollowTheUncertainty) {
    EXPECT_EQ(reg::frenchNumber(24.0712, 2), QStringLiteral("24,07"));
    EXPECT_EQ(reg::frenchNumber(3.0, 1), QStringLiteral("3,0"));
    const struct {
        double zoneScale, rotation, scaleUncertainty, turnUncertainty;
        const char* expected;
    } figures[] = {
        {1.0 / 24.07, -28.04, 0.033, 1.9,
         "zone réduite à 1/24 (± 3 %), tournée de 28° (± 2°) à gauche"},
        {1.0 / 24.07, -28.04, 0.0033, 0.19,
         "zone réduite à 1/24,1 (± 0,3 %), tournée de 28,0° (± 0,2°) à gauche"},
        {1.0 / 124.13, 0.2, 0.0012, 0.96, "zone réduite à 1/124,1 (± 0,1 %), sans rotation (± 1°)"},
        {3.2, 179.97, 0.004, 0.5,
         "zone agrandie ×3,20 (± 0,4 %), retournée d'un demi-tour (± 0,5°)"},
        {1.3, 12.0, 0.4, 40.0, "zone à la même échelle (± 40 %), tournée de 12° (± 40°) à droite"},
    };
    for (const auto& f : figures)
        EXPECT_EQ(
            reg::scaleAndTurn(f.zoneScale, f.rotation, {f.scaleUncertainty, f.turnUncertainty})
                .toStdString(),
            f.expected);
    const struct {
        double metres, relative;
        const char* expected;
    } lengths[] = {{71.43, 0.033, "71 m (± 2 m)"},        {7.14, 0.033, "7,1 m (± 0,2 m)"},
                   {999.4, 0.01, "999 m (± 10 m)"},       {999.6, 0.01, "1,00 km (± 0,01 km)"},
                   {3438.8, 0.02, "3,44 km (± 0,07 km)"}, {12500.0, 0.3, "13 km (± 4 km)"}};
    for (const auto& l : lengths)
        EXPECT_EQ(reg::groundPixel(l.metres, l.relative).toStdString(),
                  std::string("1 pixel ≈ ") + l.expected);
}

// The uncertainty against a Monte Carlo of the whole computation: true points drawn anywhere
// around each configuration's pixels, picked on the pixel they fall in (the window's own
// rounding), registered by the scale and rotation steps; the true scale and turn are those of
// the true points. The stated margins must hold 95 times out of 100, neither fewer (figures
// claiming too much) nor more (margins wider than the picks warrant).
TEST(ResultFigures, UncertaintyHoldsNinetyFiveTimesInAHundred) {
    struct Point {
        double x, y;
    };
    const struct {
        const char* what;
        Point ref1, ref2, zone1, zone2;
    } configurations[] = {
        {"Annecy and Chambéry", {614, 488}, {606, 511}, {430, 120}, {90, 600}},
        {"long pairs", {100, 100}, {500, 400}, {100, 100}, {600, 700}},
        {"towns 12 pixels apart", {300, 300}, {309, 308}, {100, 100}, {400, 150}},
        {"map pair in one column", {200, 100}, {200, 130}, {300, 200}, {320, 500}},
        {"both pairs along the axes", {50, 400}, {90, 400}, {600, 50}, {600, 650}},
        {"short pairs on both maps", {10, 10}, {25, 18}, {100, 100}, {112, 90}},
    };
    auto angle = [](double dx, double dy) {
        return std::atan2(-dx, dy) * 180.0 / std::numbers::pi;
    };
    auto wrap = [](double degrees) { return std::remainder(degrees, 360.0); };

    constexpr int kSamples = 20000;
    std::mt19937 random(20261213);
    std::uniform_real_distribution<double> around(-1.5, 1.5); // three whole pixels
    for (const auto& c : configurations) {
        SCOPED_TRACE(c.what);
        std::vector<double> scaleRatios, turnRatios; // |error| / stated margin
        for (int i = 0; i < kSamples; ++i) {
            Point t[4] = {c.ref1, c.ref2, c.zone1, c.zone2};
            for (Point& p : t) {
                p.x += around(random);
                p.y += around(random);
            }
            reg::PickedPoints picks{num::toI16(float(t[0].x)), num::toI16(float(t[0].y)),
                                    num::toI16(float(t[1].x)), num::toI16(float(t[1].y)),
                                    num::toI16(float(t[2].x)), num::toI16(float(t[2].y)),
                                    num::toI16(float(t[3].x)), num::toI16(float(t[3].y))};
            if ((picks.refX1 == picks.refX2 && picks.refY1 == picks.refY2) ||
                (picks.zoneX1 == picks.zoneX2 && picks.zoneY1 == picks.zoneY2))
                continue; // refused before any figure
            const reg::PickedPoints picked = picks;
            reg::Geometry g;
            reg::scaleStep(picks, g);
            reg::rotationStep(picks, g);
            const reg::PickUncertainty u = reg::pickUncertainty(picked, g.rotation);

            const double trueScale = std::hypot(t[1].x - t[0].x, t[1].y - t[0].y) /
                                     std::hypot(t[3].x - t[2].x, t[3].y - t[2].y);
            const double trueTurn =
                angle(t[3].x - t[2].x, t[3].y - t[2].y) - angle(t[1].x - t[0].x, t[1].y - t[0].y);
            scaleRatios.push_back(std::abs(trueScale / g.zoneScale - 1.0) / u.scale);
            turnRatios.push_back(std::abs(wrap(trueTurn - g.rotation)) / u.turn);
        }
        for (auto* ratios : {&scaleRatios, &turnRatios}) {
            const bool scale = ratios == &scaleRatios;
            const double covered = double(std::count_if(ratios->begin(), ratios->end(),
                                                        [](double r) { return r <= 1.0; })) /
                                   double(ratios->size());
            std::nth_element(ratios->begin(), ratios->begin() + long(ratios->size()) * 95 / 100,
                             ratios->end());
            const double quantile = (*ratios)[ratios->size() * 95 / 100];
            std::printf("%-28s %s: %.4f of true values within the margin; 95 %% of errors "
                        "within %.3f margins\n",
                        c.what, scale ? "scale" : "turn ", covered, quantile);
            EXPECT_NEAR(covered, 0.95, 0.02) << (scale ? "scale" : "turn");
            EXPECT_NEAR(quantile, 1.0, 0.1) << (scale ? "scale" : "turn");
        }
    }
}
