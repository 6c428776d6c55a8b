#include "registration/zone_scaling.h"

#include "registration/canvas_geometry.h"

#include <cmath>

namespace reg {

ZoneStretch ZoneStretch::of(const ZonePlacement& placement, const Geometry& geometry, int columns,
                            int rows) {
    ZoneStretch s;
    // Kept as singles: a double rounded through a single and widened back at once is a
    // pattern that GCC 12's vectorizer may drop at -O2, leaving the unrounded double.
    s.left = num::toSingle(placement.zoneLeft);
    s.top = num::toSingle(placement.zoneTop);
    // The map size in hundredths of a millimetre, scaled, converted to pixels at 96 dpi.
    s.width = Surface::scaleX(num::toSingle(geometry.zoneScale * kMapWidthHmm));
    s.height = Surface::scaleY(num::toSingle(geometry.zoneScale * kMapHeightHmm));
    s.columns = columns;
    s.rows = rows;
    s.scaleX = columns > 0 ? double(s.width) / columns : 0.0;
    s.scaleY = rows > 0 ? double(s.height) / rows : 0.0;
    return s;
}

namespace {
// The one nearest-pixel rule of the stretched painting, along one axis.
int nearest(double at, double origin, double scale, int count) {
    if (!(scale > 0.0))
        return -1;
    const double k = std::floor((at - origin) / scale + 0.5);
    return k >= 0 && k < count ? int(k) : -1;
}
} // namespace

int ZoneStretch::columnAt(double x) const {
    return nearest(x, double(left), scaleX, columns);
}

int ZoneStretch::rowAt(double y) const {
    return nearest(y, double(top), scaleY, rows);
}

QPointF ZoneStretch::zoneToCanvas(QPointF zone) const {
    return {double(left) + zone.x() * scaleX, double(top) + zone.y() * scaleY};
}

void paintScaledZone(const Surface& zoneMap, Surface& zoneCanvas, const PickedPoints& points,
                     const Geometry& geometry, ZonePlacement& placement) {
    const double scale = geometry.zoneScale;
    placement.zoneLeft = kMapWidth - scale * points.zoneX1;
    placement.zoneTop = kMapHeight - scale * points.zoneY1;
    const ZoneStretch s = ZoneStretch::of(placement, geometry, zoneMap.width(), zoneMap.height());
    zoneCanvas.paintPicture(zoneMap.image(), s.left, s.top, s.width, s.height);
}

} // namespace reg
