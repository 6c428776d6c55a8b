#pragma once
// Sizes shared by the maps and the result canvases.

namespace reg {

// Both maps are 727 x 689 pixels.
inline constexpr int kMapWidth = 727;
inline constexpr int kMapHeight = 689;

// The result canvases are twice the map size; both pivots land on their centre, which is the
// canvas point (kMapWidth, kMapHeight).
inline constexpr int kCanvasWidth = 2 * kMapWidth;
inline constexpr int kCanvasHeight = 2 * kMapHeight;

// The map size in hundredths of a millimetre at 96 dots per inch, rounded to whole numbers.
inline constexpr double kMapWidthHmm = 19235.0;
inline constexpr double kMapHeightHmm = 18230.0;

} // namespace reg
