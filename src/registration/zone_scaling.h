#pragma once
// The zone painted at the reference map's scale onto the zone canvas, its pivot on the canvas
// centre.

#include "registration/similarity.h"
#include "surface/surface.h"

namespace reg {

// Canvas position of the painted zone's top-left corner; either may be negative.
struct ZonePlacement {
    double zoneLeft = 0, zoneTop = 0;
};

// Paints the whole 727 x 689 image of `zoneMap` (the zone with its marks) onto `zoneCanvas`,
// stretched by geometry.zoneScale with the zone pivot (points.zoneX1, zoneY1) on the canvas
// point (727, 689). Copies over what the canvas holds; clears nothing first and clips at the
// canvas edges. A zoneScale of 0 paints nothing.
void paintScaledZone(const Surface& zoneMap, Surface& zoneCanvas, const PickedPoints& points,
                     const Geometry& geometry, ZonePlacement& placement);

} // namespace reg
