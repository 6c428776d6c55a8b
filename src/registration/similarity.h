#pragma once
// The two-point similarity: the scale that brings the zone to the reference map's scale and
// the angle that turns the reference map to the zone's orientation.

#include "numeric/numeric.h"

#include <stdexcept>

namespace reg {

// The two picked pairs, in map pixels: the first point of each pair is its pivot.
struct PickedPoints {
    num::i16 refX1 = 0, refY1 = 0, refX2 = 0, refY2 = 0;
    num::i16 zoneX1 = 0, zoneY1 = 0, zoneX2 = 0, zoneY2 = 0;
};

// Everything the two steps derive. It persists from one run to the next: an angle that no
// quadrant rule sets keeps its previous value.
// Pair angles are in degrees from the screen's downward direction, clockwise on the screen
// (0 down, 90 left, 180 up, 270 right). `rotation` is the clockwise turn, on the screen, that
// takes the reference pair's direction to the zone pair's.
struct Geometry {
    double zoneDist = 0, refDist = 0, zoneScale = 0;
    double refCos = 0, refSin = 0, zoneCos = 0, zoneSin = 0;
    double refSlope = 0, zoneSlope = 0;
    double refBaseAngle = 0, zoneBaseAngle = 0;
    double refAngle = 0, zoneAngle = 0;
    double rotation = 0;
};

// The picks that cannot be registered: both points of a pair on the same pixel.
class RegistrationError : public std::runtime_error {
public:
    enum class Kind { SameZonePoint, SameReferencePoint };
    explicit RegistrationError(Kind kind);
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// Distances of both pairs and zoneScale = refDist / zoneDist, from the points exactly as
// picked. Throws RegistrationError (zone pair first, then reference pair) when both points of
// a pair are the same pixel; `geometry` is then left untouched.
void scaleStep(const PickedPoints& points, Geometry& geometry);

// Nudges each pair on its own so that neither difference is 0 (a pair in one column moves its
// second point one pixel right, else a pair in one row moves it one pixel down), then the
// ratios, slopes, base and pair angles and the rotation. The distances stay those of the scale
// step. The nudged coordinates are written back to `points`. On an arithmetic error nothing is
// written.
void rotationStep(PickedPoints& points, Geometry& geometry);

} // namespace reg
