#pragma once
// The figures of a registration as the user reads them on the notice line: French numbers with
// a decimal comma.

#include <QString>

namespace reg {

// Ground metres per pixel of the shipped reference map. Its generator
// (tools/assets/make_assets.py, REF_METRES_PER_PIXEL) draws 1250 projected kilometres
// (REF_X1 - REF_X0) across its 727 pixels in a Lambert conformal conic projection with
// standard parallels 44° and 49°, whose scale stays within 0.25 % of true over mainland France.
inline constexpr double kReferenceMetresPerPixel = 1250000.0 / 727.0;

// `value` with `decimals` digits after a decimal comma, rounded to nearest.
QString frenchNumber(double value, int decimals);

// How the zone was scaled and turned to lie on the reference map, for example
// "zone réduite à 1/24,07, tournée de 28,0° (sens antihoraire)". `zoneScale` multiplies the
// zone's lengths; `rotation` is the clockwise turn on the screen, in degrees, that takes the
// reference pair's direction to the zone pair's, that is the zone's turn against the map.
QString scaleAndTurn(double zoneScale, double rotation);

// The ground covered by one zone pixel, for example "1 pixel de zone ≈ 71 m".
QString groundPixel(double metresPerZonePixel);

} // namespace reg
