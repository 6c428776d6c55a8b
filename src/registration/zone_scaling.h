#pragma once
// The zone painted at the reference map's scale onto the zone canvas, its pivot on the canvas
// centre.

#include "registration/similarity.h"
#include "surface/surface.h"

#include <QPointF>

namespace reg {

// Canvas position of the painted zone's top-left corner; either may be negative.
struct ZonePlacement {
    double zoneLeft = 0, zoneTop = 0;
};

// Where the zone's pixels lie on the zone canvas, exactly as the stretched painting puts them.
// Canvas points here have canvas pixel centres on whole numbers (canvas pixel p covers
// [p - 0.5, p + 0.5)); zone points have zone pixel centres on whole numbers likewise.
//
// The painting takes, for canvas pixel p, zone column k = floor((p - left) / scaleX + 0.5)
// (rows alike), so zone pixel k covers the canvas points [left + (k - 0.5) * scaleX,
// left + (k + 0.5) * scaleX): evaluated at any canvas point, not only at pixel centres, the same
// rule says which zone pixel lies there, at the zone's own resolution.
struct ZoneStretch {
    float left = 0, top = 0;       // the painted corner, as the painting receives it
    float width = 0, height = 0;   // the painted size, in canvas pixels
    double scaleX = 0, scaleY = 0; // canvas pixels per zone pixel: width / zone width, ...
    int columns = 0, rows = 0;     // the zone picture's size

    // The stretch of a zone picture of `columns` x `rows` placed by `placement` at
    // geometry.zoneScale.
    static ZoneStretch of(const ZonePlacement& placement, const Geometry& geometry, int columns,
                          int rows);

    // The zone column under canvas abscissa x, or -1 off the painted zone (rows alike).
    int columnAt(double x) const;
    int rowAt(double y) const;
    // Where zone point `zone` lands on the canvas (no rounding): zone point (0, 0) is the middle
    // of zone pixel (0, 0), which lands on canvas point (left, top). The way back is columnAt
    // and rowAt.
    QPointF zoneToCanvas(QPointF zone) const;
};

// Paints the whole 727 x 689 image of `zoneMap` (the zone with its marks) onto `zoneCanvas`,
// stretched by geometry.zoneScale with the zone pivot (points.zoneX1, zoneY1) on the canvas
// point (727, 689). Copies over what the canvas holds; clears nothing first and clips at the
// canvas edges. A zoneScale of 0 paints nothing.
void paintScaledZone(const Surface& zoneMap, Surface& zoneCanvas, const PickedPoints& points,
                     const Geometry& geometry, ZonePlacement& placement);

} // namespace reg
