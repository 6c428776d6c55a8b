#include "registration/rotation_raster.h"

#include "registration/canvas_geometry.h"
#include "registration/quadrant_angle.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

namespace reg {

namespace {
using num::i16;

constexpr int kLastColumn = kMapWidth - 1;
constexpr int kLastRow = kMapHeight - 1;

bool keepGoing(const ColumnProgress& perColumn, int srcX) {
    if (!perColumn)
        return true;
    // The product may exceed 16 bits (up to 72600); the quotient is a double, rounded down.
    return perColumn(int(std::floor(double(srcX * 100) / kLastColumn)));
}

void requireFinite(double rotation) {
    if (!std::isfinite(rotation))
        throw num::ArithmeticError(num::ArithmeticError::Kind::Invalid,
                                   "rotation is not a finite number");
}

// The fast raster for a two-pixel pen.
//
// After the tie-break the column offset dx is never 0, so apart from the one pixel with a
// row offset of 0 (handled literally) the quadrant rules give the pixel's true direction, up to
// the single-precision pi: the angle reaching the cosine is k * pi' + a - rho, with pi' the
// single-precision pi, rho = pi' * rotation / 180, a the true arc tangent and k = 0, 1 or 2 by
// quadrant. Expanding the cosine and sine of that sum makes the position linear in (dx, dy)
// with one pair of coefficients per quadrant:
//   x = 727 + c * dx + s * dy,   y = 689 - s * dx + c * dy.
// That position agrees with the literal one to about 1e-12 pixel, so it addresses the same pixel
// unless it lies within a margin of a half-integer (where the literal single-precision
// conversion may round either way). Those pixels, rare, take the single their double position
// converts to, which is the literal one's unless the position lies within kPositionError of
// the point where the conversion changes; only then is the pixel computed literally. The
// literal loop's own rounding of the turned angle grows with the rotation: beyond
// kFastRotationLimit degrees either way the literal loop draws instead.
constexpr double kFastRotationLimit = 1e6;

// How far the fast position may stray from the literal one: the double rounding (a few 1e-9
// pixel at the largest rotation) and the fixed-point drift below, with room to spare.
constexpr double kPositionError = 1e-6;

struct Turn {
    double c, s;
};

// How close to a half-integer a position may come before its pixel is placed from its double
// position: twice the largest half-step of a single on the canvas, plus the position error.
double marginFor(int width, int height) {
    return kPositionError + (std::max(width, height) + 2) * double(FLT_EPSILON);
}

// Positions are fixed point with 32 fraction bits, shifted so that the integer part is the
// addressed pixel + 2 (never negative near the canvas) and the fraction measures the distance
// to the rounding boundary. Over a span the increments drift by under 1e-7 pixel.
constexpr int kShiftPixels = 2;
constexpr double kShift = kShiftPixels + 0.5;
constexpr double kOne = 4294967296.0;
std::int64_t fixed(double value) {
    return std::llround(value * kOne);
}

// Narrows [first, last) to the rows i where a + b * i stays within [lo, hi].
void keepWithin(double a, double b, double lo, double hi, int& first, int& last) {
    if (b == 0.0) {
        if (a < lo || a > hi)
            last = first;
        return;
    }
    double from = (lo - a) / b, to = (hi - a) / b;
    if (b < 0.0)
        std::swap(from, to);
    first = std::max(first, int(std::ceil(std::clamp(from, -1.0, 1e6))));
    last = std::min(last, int(std::floor(std::clamp(to, -1.0, 1e6))) + 1);
}

// True when the fraction lies within the margin of 0 or 1 (a conservative single test).
bool nearBoundary(std::int64_t position, std::uint64_t margin) {
    return std::uint32_t(std::uint64_t(position) + margin) < 2 * margin;
}

// A pixel of the loop: where it was read and its offset after the tie-break.
struct Pixel {
    int readX, readY, dx, dy;
};

// Most canvas lines a column's dots land on were already written by the column before; the
// others come from main memory, one at a time, as the stores reach them. Each dot therefore
// asks for the line under the lower row of the same pixel's dot kAheadColumns columns on,
// which by then has arrived. `ahead` is that offset in canvas pixels; it may point off the
// canvas, which a prefetch tolerates.
constexpr double kAheadColumns = 2;

// Draws the dots of rows i.. up to `end` while neither position comes near a rounding
// boundary; returns the row where it stopped, with the positions moved there. A loop of its
// own, free of calls, keeps everything it needs in registers; addresses are counted in bytes
// from the canvas origin shifted to the top left of the dot whose pixel + 2 is (0, 0).
[[gnu::noinline]] int drawPlainDots(QRgb* pixels, qsizetype stride, qsizetype ahead,
                                    std::uint64_t margin, const QRgb* in, int i, int end,
                                    std::int64_t& xAt, std::int64_t& yAt, std::int64_t stepX,
                                    std::int64_t stepY) {
    const std::uintptr_t rowBytes = std::uintptr_t(stride) * sizeof(QRgb);
    const std::uintptr_t origin = reinterpret_cast<std::uintptr_t>(pixels) -
                                  std::uintptr_t(kShiftPixels + 1) * (rowBytes + sizeof(QRgb));
    const std::uintptr_t aheadBytes = std::uintptr_t(ahead) * sizeof(QRgb);
    const QRgb* const last = in + (end - i);
    const QRgb* next = in;
    std::int64_t x = xAt, y = yAt;
    for (; next != last; ++next, x += stepX, y += stepY) {
        if (nearBoundary(x, margin) || nearBoundary(y, margin))
            break;
        const std::uintptr_t top =
            origin + std::uintptr_t(y >> 32) * rowBytes + std::uintptr_t(x >> 32) * sizeof(QRgb);
        __builtin_prefetch(reinterpret_cast<const void*>(top + aheadBytes), 1);
        const std::uint64_t pair = *next * 0x100000001u;
        std::memcpy(reinterpret_cast<void*>(top), &pair, sizeof pair);
        std::memcpy(reinterpret_cast<void*>(top + rowBytes), &pair, sizeof pair);
    }
    xAt = x;
    yAt = y;
    return i + int(next - in);
}

class FastRaster {
public:
    FastRaster(const Surface& map, const Surface::PixelEdit& canvas, i16 refX1, i16 refY1,
               double rotation, double startAngle)
        : map_(map), mapPixels_(reinterpret_cast<const QRgb*>(map.image().constBits())),
          mapStride_(map.image().bytesPerLine() / 4), refX1_(refX1), refY1_(refY1),
          rotation_(rotation), pixels_(canvas.row(0)), stride_(canvas.stride()),
          width_(canvas.width()), height_(canvas.height()),
          margin_(std::uint64_t(std::ceil(marginFor(width_, height_) * kOne))) {
        scratch_.pixelAngle = startAngle;
        num::FpStatus status;
        for (int k = 0; k < 3; ++k) {
            const double phi = num::kPi * (180.0 * k - rotation) / 180.0;
            const double sign = k == 1 ? -1.0 : 1.0;
            turns_[k] = {sign * std::cos(phi), sign * std::sin(phi)};
        }
        status.check("rotation");
    }

    // One pass of the outer loop; `srcX` enters as the loop counter at its start and leaves as
    // the counter at its end.
    void drawPass(int& srcX) {
        if (srcX != refX1_) {
            rows(srcX, srcX - refX1_, 0);
            return;
        }
        // The pivot column: its first row moves the column counter one right.
        const int readX = srcX++;
        if (refY1_ == 0)
            pivotCorner(readX);
        else
            span(readX, 0, 1, 1, -refY1_);
        rows(srcX, 1, 1);
    }

    // Leaves `state` as the literal loop does after the last pixel computed.
    void settle(PixelState& state) {
        if (hasLast_)
            evaluate(last_, state);
    }

private:
    // Rows firstRow..688 of a column pass: those above the pivot row, the pivot row drawn one
    // row lower, then those below from refY1 + 2 on.
    void rows(int readX, int dx, int firstRow) {
        const int aboveEnd = std::clamp(refY1_, firstRow, kMapHeight);
        span(readX, firstRow, aboveEnd - firstRow, dx, firstRow - refY1_);
        int belowStart = aboveEnd;
        if (refY1_ >= firstRow && refY1_ <= kLastRow) {
            span(readX, refY1_, 1, dx, 1);
            belowStart = refY1_ + 2;
        }
        span(readX, belowStart, kMapHeight - belowStart, dx, belowStart - refY1_);
    }

    // `count` rows read from (readX, readY) on, drawn at offsets (dx, dy), (dx, dy + 1), ...
    // The row offsets of one span all have the sign of dy, which is never 0.
    void span(int readX, int readY, int count, int dx, int dy) {
        if (count <= 0)
            return;
        remember({readX, readY + count - 1, dx, dy + count - 1});
        const int first = std::max(0, -readY), last = std::min(count, map_.height() - readY);
        if (readX < 0 || readX >= map_.width() || first >= last)
            return;
        const Turn& t = turns_[dx < 0 ? 1 : (dy < 0 ? 0 : 2)];
        const double x0 = kMapWidth + kShift + t.c * dx + t.s * dy;
        const double y0 = kMapHeight + kShift - t.s * dx + t.c * dy;
        // The rows whose whole dot lands on the canvas, half a pixel to spare: the addressed
        // pixel + 2 runs from 3 to the size + 1.
        int inFirst = first, inLast = last;
        keepWithin(x0, t.s, 3.5, width_ + 1.5, inFirst, inLast);
        keepWithin(y0, t.c, 3.5, height_ + 1.5, inFirst, inLast);
        if (inFirst >= inLast)
            inFirst = inLast = last;

        std::int64_t x = fixed(x0 + t.s * first), y = fixed(y0 + t.c * first);
        const std::int64_t stepX = fixed(t.s), stepY = fixed(t.c);
        const QRgb* in = column(readX) + readY + first;
        // The next column moves a dot by (c, -s).
        const qsizetype ahead =
            std::lround(kAheadColumns * t.c) + (std::lround(-kAheadColumns * t.s) + 1) * stride_;
        int i = first;
        for (; i < inFirst; ++i, x += stepX, y += stepY, ++in)
            checkedPixel(t, x, y, *in, {readX, readY + i, dx, dy + i});

        // The interior: runs of plain dots, each up to a position near a rounding boundary.
        while (i < inLast) {
            const int stop =
                drawPlainDots(pixels_, stride_, ahead, margin_, in, i, inLast, x, y, stepX, stepY);
            in += stop - i;
            i = stop;
            if (i < inLast) {
                boundaryPixel(t, *in, {readX, readY + i, dx, dy + i});
                ++i, x += stepX, y += stepY, ++in;
            }
        }

        for (; i < last; ++i, x += stepX, y += stepY, ++in)
            checkedPixel(t, x, y, *in, {readX, readY + i, dx, dy + i});
    }

    // A pixel whose dot may fall partly or wholly off the canvas.
    void checkedPixel(const Turn& t, std::int64_t x, std::int64_t y, QRgb colour, const Pixel& p) {
        const int ix = int(x >> 32), iy = int(y >> 32);
        // Beyond these bounds the dot misses the canvas whichever way it rounds.
        if (unsigned(ix - 1) > unsigned(width_ + 2) || unsigned(iy - 1) > unsigned(height_ + 2))
            return;
        if (nearBoundary(x, margin_) || nearBoundary(y, margin_))
            boundaryPixel(t, colour, p);
        else
            dot(ix - kShiftPixels, iy - kShiftPixels, colour);
    }

    // A pixel whose position lies near a half-integer: its double position, converted to
    // singles as the literal loop converts its own, addresses the literal pixel unless the
    // conversion could go either way within the position error.
    void boundaryPixel(const Turn& t, QRgb colour, const Pixel& p) {
        const double x = kMapWidth + t.c * p.dx + t.s * p.dy;
        const double y = kMapHeight - t.s * p.dx + t.c * p.dy;
        const float sx = num::toSingle(x - kPositionError), sy = num::toSingle(y - kPositionError);
        if (sx != num::toSingle(x + kPositionError) || sy != num::toSingle(y + kPositionError))
            literalPixel(p);
        else
            dot(Surface::pixelIndex(sx), Surface::pixelIndex(sy), colour);
    }

    // The pivot column's first pixel when the pivot is on row 0: its row offset is 0, so it
    // keeps the pixel angle of the pixel before it, which must first be the literal one.
    void pivotCorner(int readX) {
        if (hasLast_)
            evaluate(last_, scratch_);
        const Pixel corner{readX, 0, 1, 0};
        remember(corner);
        literalPixel(corner);
    }

    // Fills `state` literally for one pixel, its colour included, and returns the dot position.
    DotPosition evaluate(const Pixel& p, PixelState& state) const {
        state.pixelColor = map_.point(float(p.readX), float(p.readY));
        return placePixel(i16(refX1_ + p.dx), i16(refY1_ + p.dy), i16(refX1_), i16(refY1_),
                          rotation_, state);
    }

    void literalPixel(const Pixel& p) {
        const DotPosition pos = evaluate(p, scratch_);
        if (scratch_.pixelColor != kNoColour)
            dot(Surface::pixelIndex(pos.x), Surface::pixelIndex(pos.y),
                toQRgb(scratch_.pixelColor));
    }

    // The loop reads down the map's columns; copying a band of columns at a time into column
    // order keeps those reads on whole cache lines (reading the map down its columns directly
    // waits on a cache miss per pixel). The band holds the colours a dot draws. Every map row
    // lies on a memory page of its own, where the processor does not fetch ahead by itself:
    // the copy asks for the lines kAhead rows down, so that many of them are on their way at
    // once instead of one after the other.
    const QRgb* column(int x) {
        const int band = x / kBandColumns, height = map_.height();
        if (band != loadedBand_) {
            const int x0 = band * kBandColumns, count = std::min(kBandColumns, map_.width() - x0);
            for (int y = 0; y < height; ++y) {
                const QRgb* row = mapPixels_ + y * mapStride_ + x0;
                if (y + kAhead < height) {
                    __builtin_prefetch(row + kAhead * mapStride_);
                    __builtin_prefetch(row + kAhead * mapStride_ + count - 1);
                }
                for (int i = 0; i < count; ++i)
                    band_[qsizetype(i) * height + y] = row[i] | 0xFF000000u;
            }
            loadedBand_ = band;
        }
        return band_.get() + qsizetype(x % kBandColumns) * height;
    }

    void remember(const Pixel& p) {
        hasLast_ = true;
        last_ = p;
    }

    // The 2 x 2 block up and left of pixel (px, py), clipped to the canvas.
    void dot(int px, int py, QRgb colour) {
        for (int y = std::max(0, py - 1); y <= std::min(height_ - 1, py); ++y)
            for (int x = std::max(0, px - 1); x <= std::min(width_ - 1, px); ++x)
                pixels_[qsizetype(y) * stride_ + x] = colour;
    }

    const Surface& map_;
    const QRgb* const mapPixels_;
    const qsizetype mapStride_;
    const int refX1_, refY1_;
    const double rotation_;
    QRgb* const pixels_;
    const qsizetype stride_;
    const int width_, height_;
    const std::uint64_t margin_; // in units of 2^-32 pixel
    Turn turns_[3]; // by quadrant: k = 0 (dx > 0, dy < 0), 1 (dx < 0), 2 (dx > 0, dy > 0)
    static constexpr int kBandColumns = 16;
    static constexpr int kAhead = 24; // rows
    const std::unique_ptr<QRgb[]> band_ =
        std::make_unique_for_overwrite<QRgb[]>(std::size_t(kBandColumns) * map_.height());
    int loadedBand_ = -1;
    PixelState scratch_; // literal pixels computed here; the run's state is settled at the end
    bool hasLast_ = false;
    Pixel last_ = {};
};

} // namespace

bool fastRasterApplies(const Surface& workCanvas, double rotation) {
    return workCanvas.drawWidth() == 2 && std::fabs(rotation) <= kFastRotationLimit;
}

bool drawTurnedMap(const Surface& map, const Surface::PixelEdit& canvas, i16 refX1, i16 refY1,
                   double rotation, PixelState& state, const ColumnProgress& perColumn) {
    requireFinite(rotation);
    bool completed = true;
    FastRaster raster(map, canvas, refX1, refY1, rotation, state.pixelAngle);
    for (int srcX = 0; srcX <= kLastColumn; ++srcX) {
        if (!keepGoing(perColumn, srcX)) {
            completed = false;
            break;
        }
        raster.drawPass(srcX);
    }
    raster.settle(state);
    return completed;
}

DotPosition placePixel(i16 srcX, i16 srcY, i16 refX1, i16 refY1, double rotation, PixelState& s) {
    num::FpStatus status;
    const i16 dx = num::sub16(srcX, refX1), dy = num::sub16(srcY, refY1);
    const double sum = num::square(num::abs16(dx)) + num::square(num::abs16(dy));
    status.check("pixelDist");
    s.pixelDist = std::sqrt(sum);
    s.pixelCos = num::divide(dx, s.pixelDist);
    s.pixelSin = num::divide(dy, s.pixelDist);
    s.pixelSlope = double(dy) / double(dx);
    status.check("pixelSlope");
    s.pixelBaseAngle = std::fabs(std::atan(s.pixelSlope) * 180.0 / num::kPi);
    status.check("pixelBaseAngle");
    s.pixelAngle = quadrantAngle(s.pixelSin, s.pixelCos, s.pixelBaseAngle, s.pixelAngle);
    s.targetAngle = s.pixelAngle - rotation;
    const double radians = num::kPi * s.targetAngle / 180.0;
    const double offsetX = s.pixelDist * std::cos(radians);
    const double offsetY = -(s.pixelDist * std::sin(radians));
    status.check("pixel offset");
    return {num::toSingle(kMapWidth + offsetX), num::toSingle(kMapHeight + offsetY)};
}

bool rotateReference(const Surface& referenceMap, Surface& workCanvas, Surface& referenceCanvas,
                     i16 refX1, i16 refY1, double rotation, PixelState& state,
                     const ColumnProgress& perColumn) {
    if (!fastRasterApplies(workCanvas, rotation))
        return rotateReferenceLiteral(referenceMap, workCanvas, referenceCanvas, refX1, refY1,
                                      rotation, state, perColumn);
    if (!drawTurnedMap(referenceMap, workCanvas.editAll(), refX1, refY1, rotation, state,
                       perColumn))
        return false;
    referenceCanvas.paintPicture(workCanvas.image(), 0.0f, 0.0f);
    return true;
}

bool rotateReferenceLiteral(const Surface& referenceMap, Surface& workCanvas,
                            Surface& referenceCanvas, i16 refX1, i16 refY1, double rotation,
                            PixelState& state, const ColumnProgress& perColumn) {
    requireFinite(rotation);
    for (i16 srcX = 0; srcX <= kLastColumn; srcX = num::add16(srcX, 1)) {
        if (!keepGoing(perColumn, srcX))
            return false;
        for (i16 srcY = 0; srcY <= kLastRow; srcY = num::add16(srcY, 1)) {
            state.pixelColor = referenceMap.point(float(srcX), float(srcY));
            if (srcX == refX1)
                srcX = num::add16(srcX, 1);
            else if (srcY == refY1)
                srcY = num::add16(srcY, 1);
            const DotPosition dot = placePixel(srcX, srcY, refX1, refY1, rotation, state);
            workCanvas.pset(dot.x, dot.y, state.pixelColor);
        }
    }
    referenceCanvas.paintPicture(workCanvas.image(), 0.0f, 0.0f);
    return true;
}

} // namespace reg
