#include "registration/similarity.h"

#include "registration/quadrant_angle.h"

#include <cmath>

namespace reg {

namespace {
using num::i16;

// sqrt(|y1 - y2|^2 + |x1 - x2|^2) with 16-bit differences; the sum is a checked block.
double distance(i16 x1, i16 y1, i16 x2, i16 y2, num::FpStatus& status, const char* block) {
    const double sum =
        num::square(num::abs16(num::sub16(y1, y2))) + num::square(num::abs16(num::sub16(x1, x2)));
    status.check(block);
    return std::sqrt(sum);
}

// A pair in one column moves its second point right, else a pair in one row moves it down.
void nudge(i16 x1, i16 y1, i16& x2, i16& y2) {
    if (x2 == x1)
        x2 = num::add16(x2, 1);
    else if (y2 == y1)
        y2 = num::add16(y2, 1);
}

double slope(i16 dx, i16 dy, num::FpStatus& status, const char* block) {
    const double value = double(dx) / double(dy);
    status.check(block);
    return value;
}

// |atan(slope)| in degrees, converted with the single-precision pi.
double baseAngle(double slopeValue, num::FpStatus& status, const char* block) {
    const double value = std::fabs(std::atan(slopeValue) * 180.0 / num::kPi);
    status.check(block);
    return value;
}

const char* describe(RegistrationError::Kind kind) {
    return kind == RegistrationError::Kind::SameZonePoint
               ? "both zone points are the same pixel"
               : "both reference points are the same pixel";
}
} // namespace

RegistrationError::RegistrationError(Kind kind) : std::runtime_error(describe(kind)), kind_(kind) {}

void scaleStep(const PickedPoints& p, Geometry& geometry) {
    if (p.zoneX1 == p.zoneX2 && p.zoneY1 == p.zoneY2)
        throw RegistrationError(RegistrationError::Kind::SameZonePoint);
    if (p.refX1 == p.refX2 && p.refY1 == p.refY2)
        throw RegistrationError(RegistrationError::Kind::SameReferencePoint);

    num::FpStatus status;
    const double zoneDist = distance(p.zoneX1, p.zoneY1, p.zoneX2, p.zoneY2, status, "zoneDist");
    const double refDist = distance(p.refX1, p.refY1, p.refX2, p.refY2, status, "refDist");
    const double zoneScale = num::divide(refDist, zoneDist);

    geometry.zoneDist = zoneDist;
    geometry.refDist = refDist;
    geometry.zoneScale = zoneScale;
}

void rotationStep(PickedPoints& points, Geometry& geometry) {
    PickedPoints p = points;
    Geometry g = geometry;
    nudge(p.refX1, p.refY1, p.refX2, p.refY2);
    nudge(p.zoneX1, p.zoneY1, p.zoneX2, p.zoneY2);

    const i16 refDx = num::sub16(p.refX2, p.refX1), refDy = num::sub16(p.refY2, p.refY1);
    const i16 zoneDx = num::sub16(p.zoneX2, p.zoneX1), zoneDy = num::sub16(p.zoneY2, p.zoneY1);
    g.refCos = num::divide(refDx, g.refDist);
    g.refSin = num::divide(refDy, g.refDist);
    g.zoneCos = num::divide(zoneDx, g.zoneDist);
    g.zoneSin = num::divide(zoneDy, g.zoneDist);

    num::FpStatus status;
    g.refSlope = slope(refDx, refDy, status, "refSlope");
    g.zoneSlope = slope(zoneDx, zoneDy, status, "zoneSlope");
    g.refBaseAngle = baseAngle(g.refSlope, status, "refBaseAngle");
    g.zoneBaseAngle = baseAngle(g.zoneSlope, status, "zoneBaseAngle");

    g.refAngle = quadrantAngle(g.refCos, g.refSin, g.refBaseAngle, g.refAngle);
    g.zoneAngle = quadrantAngle(g.zoneCos, g.zoneSin, g.zoneBaseAngle, g.zoneAngle);
    g.rotation = g.zoneAngle - g.refAngle;

    points = p;
    geometry = g;
}

} // namespace reg
