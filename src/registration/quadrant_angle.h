#pragma once
// The four quadrant rules shared by the pair angles and the pixel angles. Both conventions test
// the same table, only with their two ratios in a different order.

namespace reg {

// First rule that holds, with strict comparisons against 0:
//   first > 0, second < 0 -> base + 180     first > 0, second > 0 -> 360 - base
//   first < 0, second > 0 -> base           first < 0, second < 0 -> 180 - base
// When either ratio is exactly 0 no rule holds and the angle keeps `previous`.
inline double quadrantAngle(double first, double second, double base, double previous) {
    if (first > 0 && second < 0)
        return base + 180;
    if (first > 0 && second > 0)
        return 360 - base;
    if (first < 0 && second > 0)
        return base;
    if (first < 0 && second < 0)
        return 180 - base;
    return previous;
}

} // namespace reg
