#pragma once
// The reference map redrawn dot by dot, turned about its pivot by the rotation, onto the work
// canvas with the pivot on the canvas point (727, 689), then copied onto the reference canvas.
//
// Every source pixel goes through a polar computation: its distance and angle from the pivot,
// the angle turned by the rotation, and the position 727 + offsetX, 689 + offsetY handed to the
// canvas as singles, where a dot of the canvas's pen width is drawn in the pixel's colour. The
// loop counters follow these rules:
// - the columns run 0..726 and, in each column, the rows 0..688, each pass adding 1 to the
//   counter's current value;
// - a pixel read in the pivot column moves the column counter one right (only the first row
//   of that column is read there; the rest of the pass reads the next column, and the column
//   after is never visited); otherwise a pixel read in the pivot row moves the row counter one
//   down (row refY1 + 1 is never read). The colour is read before the move, the offset taken
//   after it;
// - a pixel whose vertical offset is 0 (only the pivot column's first pixel when refY1 is 0)
//   keeps the pixel angle of the pixel before it, across columns and runs;
// - a read outside the reference map draws nothing; later dots win where dots overlap.

#include "numeric/numeric.h"
#include "surface/surface.h"

#include <functional>

namespace reg {

// The values computed for the last pixel. They persist across runs: the carried pixel angle of
// a run that starts at the pivot (refX1 = refY1 = 0) is the previous run's last value.
// Pixel angles are in degrees from the screen's rightward direction, counter-clockwise on the
// screen (0 right, 90 up, 180 left, 270 down).
struct PixelState {
    BgrColour pixelColor = 0;
    double pixelDist = 0, pixelCos = 0, pixelSin = 0, pixelSlope = 0;
    double pixelBaseAngle = 0, pixelAngle = 0, targetAngle = 0;
};

// Where a dot is handed to the canvas.
struct DotPosition {
    float x = 0, y = 0;
};

// One pixel of the raster at loop position (srcX, srcY), after the pivot tie-break: fills every
// field of `state` but pixelColor and returns the dot position. Throws num::ArithmeticError when
// a checked block fails (it cannot for a pixel other than the pivot itself).
DotPosition placePixel(num::i16 srcX, num::i16 srcY, num::i16 refX1, num::i16 refY1,
                       double rotation, PixelState& state);

// Called once at the start of every column pass with floor(srcX * 100 / 726); returning false
// stops the raster. An empty function lets it run to the end.
using ColumnProgress = std::function<bool(int progress)>;

// The raster. When it completes, the work canvas is shown on `referenceCanvas` (which shares
// its pixels until either is drawn on again) and the result is true. When `perColumn` returns
// false it stops at once: the columns drawn so far stay on the work canvas, nothing is copied
// and the result is false. Either way `state` holds what the pixel-by-pixel loop leaves.
// With a two-pixel pen and a rotation within a million degrees either way it takes a fast path
// whose canvas and state are identical to rotateReferenceLiteral's; otherwise it goes through
// the literal loop. Throws num::ArithmeticError, before drawing anything, when `rotation` is not
// a finite number.
bool rotateReference(const Surface& referenceMap, Surface& workCanvas, Surface& referenceCanvas,
                     num::i16 refX1, num::i16 refY1, double rotation, PixelState& state,
                     const ColumnProgress& perColumn);

// Whether rotateReference takes its fast path for this work canvas and rotation.
bool fastRasterApplies(const Surface& workCanvas, double rotation);

// The fast path's drawing alone, into the work canvas's pixels taken by the caller with
// editAll(); the caller then shows the work canvas on the reference canvas. It touches nothing
// but those pixels, the map's and `state`, so it may run on a thread of its own while the
// window's thread keeps off the work canvas and leaves the map unchanged. Only when
// fastRasterApplies(); stops and throws as rotateReference does.
bool drawTurnedMap(const Surface& referenceMap, const Surface::PixelEdit& workCanvas,
                   num::i16 refX1, num::i16 refY1, double rotation, PixelState& state,
                   const ColumnProgress& perColumn);

// The same raster computed pixel by pixel with placePixel, Surface::point and Surface::pset:
// the reference that the fast path must match.
bool rotateReferenceLiteral(const Surface& referenceMap, Surface& workCanvas,
                            Surface& referenceCanvas, num::i16 refX1, num::i16 refY1,
                            double rotation, PixelState& state, const ColumnProgress& perColumn);

} // namespace reg
