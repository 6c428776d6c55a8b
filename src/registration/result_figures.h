#pragma once
// The figures of a registration as the user reads them on the notice line: French numbers with
// a decimal comma, each with the uncertainty that whole-pixel picks leave on it, and no more
// digits than that uncertainty lets mean something.

#include "registration/similarity.h"

#include <QString>

namespace reg {

// Ground metres per pixel of the shipped reference map. Its generator
// (tools/assets/make_assets.py, REF_METRES_PER_PIXEL) draws 1250 projected kilometres
// (REF_X1 - REF_X0) across its 727 pixels in a Lambert conformal conic projection with
// standard parallels 44° and 49°, whose scale stays within 0.25 % of true over mainland France.
inline constexpr double kReferenceMetresPerPixel = 1250000.0 / 727.0;
// How far the map's true scale strays from that over mainland France, relative to it: a zone
// pixel's ground size carries this margin on top of the scale's.
inline constexpr double kReferenceScaleSpread = 0.0025;

// `value` with `decimals` digits after a decimal comma, rounded to nearest.
QString frenchNumber(double value, int decimals);

// How far the true figures may lie from those computed, 95 times out of 100, when each picked
// coordinate stands for any point of its pixel with equal chance.
struct PickUncertainty {
    double scale = 0; // relative to the scale: 0.03 is ± 3 %
    double turn = 0;  // degrees
};

// The uncertainty of the figures computed from `picked` (the pairs as the user picked them,
// before the rotation step nudges them), `rotation` being the turn the rotation step gave.
//
// First-order propagation: a pixel's offset along a pair changes its length, across the pair
// its direction, each with the variance 1/12 of a uniform offset per coordinate, so the
// relative scale and the turn in radians both have the variance (1/6)(1/refDist² + 1/zoneDist²)
// and are taken as normal. The turn also carries the shift of the rotation step's nudge (a pair
// in one column or one row is moved by one pixel), which the half-width covers: it is the
// 95 % half-width of a normal law centred on that shift.
PickUncertainty pickUncertainty(const PickedPoints& picked, double rotation);

// How the zone was scaled and turned to lie on the reference map, for example
// "zone réduite à 1/24 (± 3 %), tournée de 28° (± 2°) à gauche". `zoneScale`
// multiplies the zone's lengths; `rotation` is the clockwise turn on the screen, in degrees,
// that takes the reference pair's direction to the zone pair's, that is the zone's turn against
// the map.
QString scaleAndTurn(double zoneScale, double rotation, const PickUncertainty& uncertainty);

// The ground covered by one zone pixel, with its uncertainty relative to it, for example
// "1 pixel ≈ 71 m (± 3 m)".
QString groundPixel(double metresPerZonePixel, double relativeUncertainty);

// What the user may want to check, or an empty text: whether the zone's pivot was clicked first
// (the zone's points in the order of the towns) when the zone came out nearly upside down, else
// towns further apart when the scale is uncertain by more than 10 %.
QString figuresAdvice(double rotation, const PickUncertainty& uncertainty);

} // namespace reg
