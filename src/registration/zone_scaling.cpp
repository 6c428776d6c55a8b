#include "registration/zone_scaling.h"

#include "registration/canvas_geometry.h"

namespace reg {

void paintScaledZone(const Surface& zoneMap, Surface& zoneCanvas, const PickedPoints& points,
                     const Geometry& geometry, ZonePlacement& placement) {
    const double scale = geometry.zoneScale;
    placement.zoneLeft = kMapWidth - scale * points.zoneX1;
    placement.zoneTop = kMapHeight - scale * points.zoneY1;
    // The map size in hundredths of a millimetre, scaled, converted to pixels at 96 dpi.
    const float width = Surface::scaleX(num::toSingle(scale * kMapWidthHmm));
    const float height = Surface::scaleY(num::toSingle(scale * kMapHeightHmm));
    zoneCanvas.paintPicture(zoneMap.image(), num::toSingle(placement.zoneLeft),
                            num::toSingle(placement.zoneTop), width, height);
}

} // namespace reg
