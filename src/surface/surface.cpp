#include "surface/surface.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {
// Coordinates further out than this cannot address a pixel of any surface; clamping them
// keeps the integer conversion defined.
constexpr float kFarAway = 1.0e7f;

// How far beyond a surface a line's end may lie and still start the path exactly: further than
// any pointer position on a screen.
constexpr double kReach = 32768.0;

// Liang-Barsky clipping of a segment to a rectangle; false when nothing of it is inside.
bool clipSegment(double& x1, double& y1, double& x2, double& y2, double left, double top,
                 double right, double bottom) {
    double t0 = 0.0, t1 = 1.0;
    const double dx = x2 - x1, dy = y2 - y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - left, right - x1, y1 - top, bottom - y1};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    const double ox = x1, oy = y1;
    x1 = ox + t0 * dx;
    y1 = oy + t0 * dy;
    x2 = ox + t1 * dx;
    y2 = oy + t1 * dy;
    return true;
}

// For each destination index in [0, count), the source index it shows, or -1.
void nearestMap(std::vector<int>& map, int count, double origin, double scale, int sourceCount) {
    map.resize(std::size_t(count));
    for (int p = 0; p < count; ++p) {
        const double k = std::floor((p - origin) / scale + 0.5);
        map[std::size_t(p)] = (k >= 0 && k < sourceCount) ? int(k) : -1;
    }
}
} // namespace

Surface::Surface(int width, int height, BgrColour background, int drawWidth)
    : width_(width), height_(height), background_(background) {
    setDrawWidth(drawWidth);
}

void Surface::loadPicture() const {
    if (pendingPicture_)
        picture_ = std::exchange(pendingPicture_, nullptr)();
}

void Surface::fillBlank() const {
    loadPicture();
    // A picture that covers the whole surface with opaque pixels is the image itself: share it.
    if (picture_.format() == QImage::Format_RGB32 && picture_.width() == width_ &&
        picture_.height() == height_) {
        image_ = picture_;
        ready_ = QImage();
        return;
    }
    if (ready_.isNull()) {
        ready_ = QImage(width_, height_, QImage::Format_RGB32);
        readyRows_ = 0;
    }
    fillRows(height_);
    image_ = std::exchange(ready_, QImage());
    if (!picture_.isNull()) {
        QPainter painter(&image_);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(0, 0, picture_);
    }
}

void Surface::fillRows(int rows) const {
    if (ready_.isNull())
        return;
    const int end = std::min(height_, readyRows_ + rows);
    const QRgb colour = toQRgb(background_);
    for (int y = readyRows_; y < end; ++y) {
        auto* row = reinterpret_cast<QRgb*>(ready_.scanLine(y));
        std::fill(row, row + width_, colour);
    }
    readyRows_ = end;
}

bool Surface::prepare(int rows) {
    if (!image_.isNull())
        return true;
    if (ready_.isNull()) {
        ready_ = QImage(width_, height_, QImage::Format_RGB32);
        readyRows_ = 0;
        if (ready_.isNull())
            return true; // no memory to spare now: the first drawing will ask again
    }
    fillRows(rows);
    if (readyRows_ < height_)
        return false;
    materialize();
    return true;
}

int Surface::pixelIndex(float coordinate) {
    const float c = std::clamp(coordinate, -kFarAway, kFarAway);
    return int(std::lrint(c)); // the current rounding mode: nearest, ties to even
}

void Surface::setDrawWidth(int width) {
    drawWidth_ = std::max(1, width);
    pen_.clear();
    const int lo = -(drawWidth_ / 2);
    const int hi = lo + drawWidth_ - 1;
    const double m = (drawWidth_ % 2 == 1) ? 0.0 : -0.5;
    const double r2 = (drawWidth_ / 2.0) * (drawWidth_ / 2.0);
    for (int j = lo; j <= hi; ++j) {
        int x0 = hi + 1, x1 = lo - 1;
        for (int i = lo; i <= hi; ++i) {
            if ((i - m) * (i - m) + (j - m) * (j - m) <= r2) {
                x0 = std::min(x0, i);
                x1 = std::max(x1, i);
            }
        }
        if (x0 <= x1)
            pen_.push_back({j, x0, x1});
    }
}

void Surface::stamp(int cx, int cy, QRgb colour) {
    materialize();
    const int w = width(), h = height();
    for (const Span& s : pen_) {
        const int y = cy + s.dy;
        if (y < 0 || y >= h)
            continue;
        const int x0 = std::max(0, cx + s.x0), x1 = std::min(w - 1, cx + s.x1);
        auto* row = reinterpret_cast<QRgb*>(image_.scanLine(y));
        for (int x = x0; x <= x1; ++x)
            row[x] = colour;
    }
}

void Surface::pset(float x, float y, BgrColour colour) {
    if (colour == kNoColour)
        return;
    const int cx = pixelIndex(x), cy = pixelIndex(y);
    stamp(cx, cy, toQRgb(colour));
    const int r = drawWidth_;
    markChanged(QRect(cx - r, cy - r, 2 * r + 1, 2 * r + 1));
}

void Surface::line(float x1, float y1, float x2, float y2, BgrColour colour) {
    if (colour == kNoColour)
        return;
    // A segment that passes nowhere near the area draws nothing.
    const double margin = drawWidth_ + 2;
    double ax = x1, ay = y1, bx = x2, by = y2;
    if (!clipSegment(ax, ay, bx, by, -margin, -margin, width() - 1 + margin, height() - 1 + margin))
        return;
    // The path is walked from the line's own ends, so that its pixels inside the area are those
    // of the whole line: restarting it at a clipped end would shift its steps. Only ends further
    // out than any screen reaches are first brought back, to bound the loop.
    ax = x1, ay = y1, bx = x2, by = y2;
    clipSegment(ax, ay, bx, by, -kReach, -kReach, width() - 1 + kReach, height() - 1 + kReach);
    int px = pixelIndex(float(ax)), py = pixelIndex(float(ay));
    const int ex = pixelIndex(float(bx)), ey = pixelIndex(float(by));
    const QRgb c = toQRgb(colour);
    const int dx = std::abs(ex - px), dy = -std::abs(ey - py);
    const int sx = px < ex ? 1 : -1, sy = py < ey ? 1 : -1;
    int err = dx + dy;
    const QRect dirty = QRect(QPoint(std::min(px, ex), std::min(py, ey)),
                              QPoint(std::max(px, ex), std::max(py, ey)))
                            .adjusted(-drawWidth_, -drawWidth_, drawWidth_, drawWidth_);
    const int w = drawWidth_;
    for (;;) {
        if (px >= -w && py >= -w && px < width() + w && py < height() + w)
            stamp(px, py, c);
        if (px == ex && py == ey)
            break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            px += sx;
        }
        if (e2 <= dx) {
            err += dx;
            py += sy;
        }
    }
    markChanged(dirty);
}

BgrColour Surface::point(float x, float y) const {
    const int px = pixelIndex(x), py = pixelIndex(y);
    if (px < 0 || py < 0 || px >= width() || py >= height())
        return kNoColour;
    materialize();
    return fromQRgb(image_.pixel(px, py));
}

void Surface::cls() {
    image_ = QImage();
    markChanged(QRect(0, 0, width_, height_));
}

void Surface::setPicture(const QImage& picture) {
    pendingPicture_ = nullptr;
    picture_ = picture;
    cls();
}

void Surface::setPictureLater(std::function<QImage()> load) {
    picture_ = QImage();
    pendingPicture_ = std::move(load);
    cls();
}

void Surface::paintPicture(const QImage& source, float x, float y, RasterOp op) {
    paintPicture(source, x, y, float(source.width()), float(source.height()), op);
}

void Surface::paintPicture(const QImage& source, float x, float y, float width, float height,
                           RasterOp op) {
    if (source.isNull() || !(width > 0.0f) || !(height > 0.0f))
        return;
    const QImage src = source.format() == QImage::Format_RGB32
                           ? source
                           : source.convertToFormat(QImage::Format_RGB32);
    if (op == RasterOp::Copy && x == 0.0f && y == 0.0f && width == float(width_) &&
        height == float(height_) && src.width() == width_ && src.height() == height_) {
        image_ = src; // every pixel replaced: share the source's until one side writes
        markChanged(QRect(0, 0, width_, height_));
        return;
    }
    materialize();
    std::vector<int> cols, rows;
    nearestMap(cols, this->width(), x, double(width) / src.width(), src.width());
    nearestMap(rows, this->height(), y, double(height) / src.height(), src.height());

    const auto first = [](const std::vector<int>& m) {
        return int(std::find_if(m.begin(), m.end(), [](int k) { return k >= 0; }) - m.begin());
    };
    const auto last = [](const std::vector<int>& m) {
        return int(m.rend() - std::find_if(m.rbegin(), m.rend(), [](int k) { return k >= 0; })) - 1;
    };
    const int x0 = first(cols), x1 = last(cols), y0 = first(rows), y1 = last(rows);
    if (x0 > x1 || y0 > y1)
        return;
    // At natural size each row is one contiguous run of source pixels: copy it in one go.
    bool unitStep = true;
    for (int px = x0; px < x1 && unitStep; ++px)
        unitStep = cols[std::size_t(px) + 1] == cols[std::size_t(px)] + 1;
    for (int py = y0; py <= y1; ++py) {
        const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(rows[std::size_t(py)]));
        auto* out = reinterpret_cast<QRgb*>(image_.scanLine(py));
        if (op == RasterOp::Copy && py > y0 && rows[std::size_t(py)] == rows[std::size_t(py) - 1]) {
            // Enlarged: this row repeats the one above, already copied.
            const auto* above = reinterpret_cast<const QRgb*>(image_.constScanLine(py - 1));
            std::memcpy(out + x0, above + x0, std::size_t(x1 - x0 + 1) * 4);
        } else if (op == RasterOp::Copy && unitStep) {
            std::memcpy(out + x0, in + cols[std::size_t(x0)], std::size_t(x1 - x0 + 1) * 4);
        } else if (op == RasterOp::Copy) {
            for (int px = x0; px <= x1; ++px)
                out[px] = in[cols[std::size_t(px)]];
        } else {
            for (int px = x0; px <= x1; ++px)
                out[px] &= in[cols[std::size_t(px)]];
        }
    }
    markChanged(QRect(QPoint(x0, y0), QPoint(x1, y1)));
}

float Surface::scaleX(float hundredthsOfMm) {
    return float(double(hundredthsOfMm) * 96.0 / 2540.0);
}
float Surface::scaleY(float hundredthsOfMm) {
    return float(double(hundredthsOfMm) * 96.0 / 2540.0);
}

void Surface::setChangeListener(std::function<void(const QRect&)> listener) {
    listener_ = std::move(listener);
}

Surface::PixelEdit::PixelEdit(Surface& surface, const QRect& rect)
    : surface_(surface), rect_(rect) {
    surface.materialize();
    bits_ = reinterpret_cast<QRgb*>(surface.image_.bits()); // detaches a shared image once
    stride_ = surface.image_.bytesPerLine() / std::ptrdiff_t(sizeof(QRgb));
}

void Surface::markChanged(const QRect& rect) {
    if (listener_)
        listener_(rect.intersected(QRect(0, 0, width_, height_)));
}
