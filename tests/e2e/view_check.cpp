// Reads screenshots of the result's view for the end-to-end tests.
//
// view-check zone ZONE SHOT ZOOM REFX1 REFY1 REFX2 REFY2 ZONEX1 ZONEY1 ZONEX2 ZONEY2
//   SHOT, the view "0" of an attempt with these picks magnified ZOOM times about the pivots'
//   place, shows the zone picture ZONE with each screen pixel taking the zone pixel under its
//   centre: at the best sub-pixel placement near the pivot's place, at least 95 % of the screen
//   pixels that fall on the zone are that zone pixel, and the zone covers a fifth of the view or
//   more.
// view-check and FIFTY ZERO HUNDRED
//   Every pixel of FIFTY is the bitwise AND of the same pixels of ZERO and HUNDRED.
// Prints what it found; exits with 1 when the check fails.
#include <QImage>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
// The view point where the pivots' canvas point shows after zooming about it from x1: the
// bars centre it on view pixel (364, 345).
constexpr double kAnchorX = 364.5, kAnchorY = 345.5;

QImage load(const char* path) {
    QImage image(QString::fromLocal8Bit(path));
    if (image.isNull()) {
        std::fprintf(stderr, "cannot read %s\n", path);
        std::exit(1);
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

struct Match {
    double share = 0;
    long covered = 0;
};

// How many of the sampled screen pixels on the zone show the zone pixel under their centre
// when zone pixel (0, 0)'s middle lies on view point (a, b) and zone pixels are `sx` x `sy`
// screen pixels.
Match match(const QImage& zone, const QImage& shot, double a, double b, double sx, double sy,
            int step) {
    long covered = 0, same = 0;
    for (int v = 0; v < shot.height(); v += step) {
        const double row = std::floor((v + 0.5 - b) / sy + 0.5);
        if (row < 0 || row >= zone.height())
            continue;
        const auto* z = reinterpret_cast<const QRgb*>(zone.constScanLine(int(row)));
        const auto* s = reinterpret_cast<const QRgb*>(shot.constScanLine(v));
        for (int u = 0; u < shot.width(); u += step) {
            const double column = std::floor((u + 0.5 - a) / sx + 0.5);
            if (column < 0 || column >= zone.width())
                continue;
            ++covered;
            same += (z[int(column)] & 0xFFFFFF) == (s[u] & 0xFFFFFF);
        }
    }
    return {covered ? double(same) / double(covered) : 0.0, covered * step * step};
}

int zoneCheck(char** argv) {
    const QImage zone = load(argv[0]);
    const QImage shot = load(argv[1]);
    const int zoom = std::atoi(argv[2]);
    double p[8];
    for (int i = 0; i < 8; ++i)
        p[i] = std::atof(argv[3 + i]);
    // The scale of the picks, and the painted size of a zone pixel on the canvas: the map's
    // size in hundredths of a millimetre, scaled, at 96 dots per inch, over the zone's pixels.
    const double scale =
        std::hypot(p[2] - p[0], p[3] - p[1]) / std::hypot(p[6] - p[4], p[7] - p[5]);
    const double sx = double(float(double(float(scale * 19235)) * 96 / 2540)) / 727 * zoom;
    const double sy = double(float(double(float(scale * 18230)) * 96 / 2540)) / 689 * zoom;
    const double a0 = kAnchorX - p[4] * sx, b0 = kAnchorY - p[5] * sy;
    // Coarse then fine: within 6 screen pixels of the expected place, by half pixels on a
    // sample, then by sixteenths around the best on every pixel.
    Match best;
    double ba = a0, bb = b0;
    const auto search = [&](double ca, double cb, double reach, double by, int step) {
        const double fromA = ca, fromB = cb;
        for (double da = -reach; da <= reach; da += by)
            for (double db = -reach; db <= reach; db += by) {
                const Match m = match(zone, shot, fromA + da, fromB + db, sx, sy, step);
                if (m.share > best.share) {
                    best = m;
                    ba = fromA + da;
                    bb = fromB + db;
                }
            }
    };
    search(a0, b0, 6, 0.5, 3);
    best = {};
    search(ba, bb, 0.5, 1.0 / 16, 1);
    const double coverage = double(best.covered) / (shot.width() * shot.height());
    std::printf("x%d, zone pixel %.3f x %.3f screen pixels: %.2f %% of the %ld pixels on the "
                "zone match, at (%.3f, %.3f); the zone covers %.0f %% of the view\n",
                zoom, sx, sy, best.share * 100, best.covered, ba, bb, coverage * 100);
    return best.share >= 0.95 && coverage >= 0.2 ? 0 : 1;
}

int andCheck(char** argv) {
    const QImage fifty = load(argv[0]), zero = load(argv[1]), hundred = load(argv[2]);
    if (fifty.size() != zero.size() || fifty.size() != hundred.size()) {
        std::fprintf(stderr, "the three views differ in size\n");
        return 1;
    }
    long differ = 0;
    for (int y = 0; y < fifty.height(); ++y)
        for (int x = 0; x < fifty.width(); ++x)
            differ +=
                ((fifty.pixel(x, y) ^ (zero.pixel(x, y) & hundred.pixel(x, y))) & 0xFFFFFF) != 0;
    std::printf("\"50\" differs from the AND of \"0\" and \"100\" at %ld pixels\n", differ);
    return differ == 0 ? 0 : 1;
}
} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "zone" && argc == 13)
        return zoneCheck(argv + 2);
    if (mode == "and" && argc == 5)
        return andCheck(argv + 2);
    std::fprintf(stderr, "usage: view-check zone ZONE SHOT ZOOM REFX1 REFY1 REFX2 REFY2 "
                         "ZONEX1 ZONEY1 ZONEX2 ZONEY2 | and FIFTY ZERO HUNDRED\n");
    return 2;
}
