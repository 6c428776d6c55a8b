#include "registration/rotation_raster.h"

#include "registration/canvas_geometry.h"
#include "registration/quadrant_angle.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <exception>
#include <memory>
#include <thread>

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
// conversion may round either way); those pixels, rare, are computed literally.
//
// Two threads share the work by canvas columns: each goes through every pass in loop order but
// draws only the dots, or parts of dots, that fall in its own columns. Every canvas pixel is
// thus written by one thread, in the literal order, and ends with the same dot.

struct Turn {
    double c, s;
};

// What both threads read; nothing in it changes during the run.
struct Setup {
    const Surface& map;
    int refX1, refY1;
    double rotation;
    double startAngle; // the pixel angle before the run, carried into a first pixel with dy 0
    QRgb* pixels;      // the work canvas
    qsizetype stride;
    int width, height;
    std::uint64_t margin; // in units of 2^-32 pixel
    Turn turns[3];        // by quadrant: k = 0 (dx > 0, dy < 0), 1 (dx < 0), 2 (dx > 0, dy > 0)
};

// How close to a half-integer a position may come before its pixel is computed literally:
// twice the largest half-step of a single on the canvas, plus the double rounding.
double marginFor(int width, int height) {
    return 1e-6 + (std::max(width, height) + 2) * double(FLT_EPSILON);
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

Setup makeSetup(const Surface& map, Surface& canvas, i16 refX1, i16 refY1, double rotation,
                const PixelState& state) {
    Setup s{map,
            refX1,
            refY1,
            rotation,
            state.pixelAngle,
            reinterpret_cast<QRgb*>(canvas.pixels().bits()),
            canvas.image().bytesPerLine() / 4,
            canvas.width(),
            canvas.height(),
            std::uint64_t(std::ceil(marginFor(canvas.width(), canvas.height()) * kOne)),
            {}};
    num::FpStatus status;
    for (int k = 0; k < 3; ++k) {
        const double phi = num::kPi * (180.0 * k - rotation) / 180.0;
        const double sign = k == 1 ? -1.0 : 1.0;
        s.turns[k] = {sign * std::cos(phi), sign * std::sin(phi)};
    }
    status.check("rotation");
    return s;
}

// The canvas column where the map's centre lands: half the map falls on each side of it.
int splitColumn(const Setup& s) {
    const Turn& t = s.turns[0];
    const double x =
        kMapWidth + t.c * (s.map.width() / 2.0 - s.refX1) + t.s * (s.map.height() / 2.0 - s.refY1);
    return int(std::clamp(x, 0.0, double(s.width)));
}

// A pixel of the loop: where it was read and its offset after the tie-break.
struct Pixel {
    int readX, readY, dx, dy;
};

// Fills `state` literally for one pixel, its colour included, and returns the dot position.
DotPosition evaluate(const Setup& s, const Pixel& p, PixelState& state) {
    state.pixelColor = s.map.point(float(p.readX), float(p.readY));
    return placePixel(i16(s.refX1 + p.dx), i16(s.refY1 + p.dy), i16(s.refX1), i16(s.refY1),
                      s.rotation, state);
}

// One thread's share: every pass in loop order, drawing only in canvas columns [left, right).
class BandWorker {
public:
    BandWorker(const Setup& setup, int left, int right)
        : s_(setup), left_(left), right_(right),
          band_(std::make_unique_for_overwrite<QRgb[]>(std::size_t(kBandColumns) *
                                                       setup.map.height())) {
        scratch_.pixelAngle = setup.startAngle;
    }

    // One pass of the outer loop; `srcX` enters as the loop counter at its start and leaves as
    // the counter at its end.
    void drawPass(int& srcX) {
        if (srcX != s_.refX1) {
            rows(srcX, srcX - s_.refX1, 0);
            return;
        }
        // The pivot column: its first row moves the column counter one right.
        const int readX = srcX++;
        if (s_.refY1 == 0)
            pivotCorner(readX);
        else
            span(readX, 0, 1, 1, -s_.refY1);
        rows(srcX, 1, 1);
    }

    // The last pixel the loop has computed, if any.
    const Pixel* last() const { return hasLast_ ? &last_ : nullptr; }

private:
    // Rows firstRow..688 of a column pass: those above the pivot row, the pivot row drawn one
    // row lower, then those below from refY1 + 2 on.
    void rows(int readX, int dx, int firstRow) {
        const int aboveEnd = std::clamp(s_.refY1, firstRow, kMapHeight);
        span(readX, firstRow, aboveEnd - firstRow, dx, firstRow - s_.refY1);
        int belowStart = aboveEnd;
        if (s_.refY1 >= firstRow && s_.refY1 <= kLastRow) {
            span(readX, s_.refY1, 1, dx, 1);
            belowStart = s_.refY1 + 2;
        }
        span(readX, belowStart, kMapHeight - belowStart, dx, belowStart - s_.refY1);
    }

    // `count` rows read from (readX, readY) on, drawn at offsets (dx, dy), (dx, dy + 1), ...
    // The row offsets of one span all have the sign of dy, which is never 0.
    void span(int readX, int readY, int count, int dx, int dy) {
        if (count <= 0)
            return;
        remember({readX, readY + count - 1, dx, dy + count - 1});
        int first = std::max(0, -readY), last = std::min(count, s_.map.height() - readY);
        if (readX < 0 || readX >= s_.map.width() || first >= last)
            return;
        const Turn& t = s_.turns[dx < 0 ? 1 : (dy < 0 ? 0 : 2)];
        const double x0 = kMapWidth + t.c * dx + t.s * dy, y0 = kMapHeight - t.s * dx + t.c * dy;
        // Only the rows whose dots may reach this thread's columns (two pixels to spare).
        if (std::abs(t.s) > 1e-9) {
            const double a = (left_ - 2 - x0) / t.s, b = (right_ + 2 - x0) / t.s;
            first = std::max(first, int(std::floor(std::clamp(std::min(a, b), -1.0, 1e6))));
            last = std::min(last, int(std::ceil(std::clamp(std::max(a, b), -1.0, 1e6))) + 1);
        } else if (x0 < left_ - 2 || x0 > right_ + 2) {
            return;
        }
        if (first >= last)
            return;
        std::int64_t x = fixed(x0 + kShift + t.s * first), y = fixed(y0 + kShift + t.c * first);
        const std::int64_t stepX = fixed(t.s), stepY = fixed(t.c);
        const QRgb* in = column(readX) + readY + first;
        for (int i = first; i < last; ++i, x += stepX, y += stepY, ++in) {
            const int ix = int(x >> 32), iy = int(y >> 32);
            // Beyond these bounds the dot misses this thread's columns whichever way it rounds.
            if (unsigned(ix - left_ - 1) > unsigned(right_ - left_ + 2) ||
                unsigned(iy - 1) > unsigned(s_.height + 2))
                continue;
            if (nearBoundary(x) || nearBoundary(y)) {
                literalPixel({readX, readY + i, dx, dy + i});
                continue;
            }
            dot(ix - kShiftPixels, iy - kShiftPixels, *in);
        }
    }

    // True when the fraction lies within the margin of 0 or 1 (a conservative single test).
    bool nearBoundary(std::int64_t position) const {
        return std::uint32_t(std::uint64_t(position) + s_.margin) < 2 * s_.margin;
    }

    // The pivot column's first pixel when the pivot is on row 0: its row offset is 0, so it
    // keeps the pixel angle of the pixel before it, which must first be the literal one.
    void pivotCorner(int readX) {
        if (hasLast_)
            evaluate(s_, last_, scratch_);
        const Pixel corner{readX, 0, 1, 0};
        remember(corner);
        literalPixel(corner);
    }

    void literalPixel(const Pixel& p) {
        const DotPosition pos = evaluate(s_, p, scratch_);
        if (scratch_.pixelColor != kNoColour)
            dot(Surface::pixelIndex(pos.x), Surface::pixelIndex(pos.y),
                toQRgb(scratch_.pixelColor));
    }

    void remember(const Pixel& p) {
        hasLast_ = true;
        last_ = p;
    }

    // The loop reads down the columns; reading the map row by row into a band of columns
    // at a time keeps those reads on whole cache lines. The band holds the colours a dot draws.
    const QRgb* column(int x) {
        const int band = x / kBandColumns, height = s_.map.height();
        if (band != loadedBand_) {
            const QImage& image = s_.map.image();
            const auto* pixels = reinterpret_cast<const QRgb*>(image.constBits());
            const qsizetype stride = image.bytesPerLine() / 4;
            const int x0 = band * kBandColumns, count = std::min(kBandColumns, image.width() - x0);
            for (int y = 0; y < height; ++y)
                for (int i = 0; i < count; ++i)
                    band_[qsizetype(i) * height + y] = pixels[y * stride + x0 + i] | 0xFF000000u;
            loadedBand_ = band;
        }
        return band_.get() + qsizetype(x % kBandColumns) * height;
    }

    // The 2 x 2 block up and left of pixel (px, py), clipped to this thread's columns.
    void dot(int px, int py, QRgb colour) {
        if (px - 1 >= left_ && px < right_ && py >= 1 && py < s_.height) {
            QRgb* top = s_.pixels + qsizetype(py - 1) * s_.stride + (px - 1);
            QRgb* bottom = top + s_.stride;
            top[0] = top[1] = bottom[0] = bottom[1] = colour;
            return;
        }
        for (int y = std::max(0, py - 1); y <= std::min(s_.height - 1, py); ++y)
            for (int x = std::max(left_, px - 1); x <= std::min(right_ - 1, px); ++x)
                s_.pixels[qsizetype(y) * s_.stride + x] = colour;
    }

    static constexpr int kBandColumns = 16;
    const Setup& s_;
    const int left_, right_;
    const std::unique_ptr<QRgb[]> band_;
    int loadedBand_ = -1;
    PixelState scratch_; // literal pixels computed here; the run's state is settled at the end
    bool hasLast_ = false;
    Pixel last_ = {};
};

// Lets the helper thread draw a pass only once the calling thread has reported it; closing
// lets the helper finish the passes already allowed and stop.
class PassGate {
public:
    void allow(int srcX) {
        next_.store(srcX + 1, std::memory_order_release);
        next_.notify_one();
    }
    void close() {
        next_.fetch_or(kClosed, std::memory_order_release);
        next_.notify_one();
    }
    bool await(int srcX) {
        for (;;) {
            const int value = next_.load(std::memory_order_acquire);
            if ((value & ~kClosed) > srcX)
                return true;
            if (value & kClosed)
                return false;
            next_.wait(value, std::memory_order_acquire);
        }
    }

private:
    static constexpr int kClosed = 1 << 30;
    std::atomic<int> next_{0};
};

// The fast raster; false when stopped by the progress callback. `state` ends as the literal
// loop leaves it.
bool drawFast(const Surface& map, Surface& canvas, i16 refX1, i16 refY1, double rotation,
              PixelState& state, const ColumnProgress& perColumn) {
    const Setup setup = makeSetup(map, canvas, refX1, refY1, rotation, state);
    const int split = splitColumn(setup);
    BandWorker mine(setup, 0, split);
    PassGate gate;
    std::exception_ptr helperError;
    bool completed = true;
    {
        std::jthread helper([&] {
            try {
                BandWorker theirs(setup, split, setup.width);
                for (int srcX = 0; srcX <= kLastColumn; ++srcX) {
                    if (!gate.await(srcX))
                        return;
                    theirs.drawPass(srcX);
                }
            } catch (...) {
                helperError = std::current_exception();
            }
        });
        // Closes the gate before the helper is joined, also when this thread throws.
        const auto closeGate = [](PassGate* g) { g->close(); };
        const std::unique_ptr<PassGate, decltype(closeGate)> closer(&gate, closeGate);
        for (int srcX = 0; srcX <= kLastColumn; ++srcX) {
            if (!keepGoing(perColumn, srcX)) {
                completed = false;
                break;
            }
            gate.allow(srcX);
            mine.drawPass(srcX);
        }
    }
    if (helperError)
        std::rethrow_exception(helperError);
    if (const Pixel* last = mine.last())
        evaluate(setup, *last, state);
    canvas.markChanged(QRect(0, 0, setup.width, setup.height));
    return completed;
}
} // namespace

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
    if (workCanvas.drawWidth() != 2)
        return rotateReferenceLiteral(referenceMap, workCanvas, referenceCanvas, refX1, refY1,
                                      rotation, state, perColumn);
    requireFinite(rotation);
    if (!drawFast(referenceMap, workCanvas, refX1, refY1, rotation, state, perColumn))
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
