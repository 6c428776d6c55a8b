// The pictures that ship with the program, read from the source tree: their formats and sizes,
// and that the example zone, registered with the committed town positions, lands its lakes on
// the lakes of the reference map.

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

QString assetPath(const char* name) {
    return QStringLiteral(NORVANE_ASSETS_DIR) + QLatin1Char('/') + QLatin1String(name);
}

QByteArray readAsset(const char* name) {
    QFile f(assetPath(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QImage loadAsset(const char* name) {
    QImage img(assetPath(name));
    return img.convertToFormat(QImage::Format_RGB32);
}

// The first start-of-frame segment of a JPEG stream.
struct JpegFrame {
    bool found = false;
    int precision = 0, width = 0, height = 0, components = 0;
};

JpegFrame jpegFrame(const QByteArray& data) {
    JpegFrame frame;
    const auto* p = reinterpret_cast<const uchar*>(data.constData());
    const qsizetype n = data.size();
    if (n < 4 || p[0] != 0xFF || p[1] != 0xD8)
        return frame;
    qsizetype i = 2;
    while (i + 4 <= n) {
        if (p[i] != 0xFF)
            return frame;
        const uchar marker = p[i + 1];
        const int length = qFromBigEndian<quint16>(p + i + 2);
        const bool sof =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (sof && i + 10 <= n) {
            frame.found = true;
            frame.precision = p[i + 4];
            frame.height = qFromBigEndian<quint16>(p + i + 5);
            frame.width = qFromBigEndian<quint16>(p + i + 7);
            frame.components = p[i + 9];
            return frame;
        }
        i += 2 + length;
    }
    return frame;
}

struct Point {
    double x = 0, y = 0;
};

double distance(Point a, Point b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

struct Town {
    std::string name;
    Point ref, zone;
};

std::vector<Town> readTowns() {
    std::ifstream in(assetPath("towns.tsv").toStdString());
    std::vector<Town> towns;
    std::string line;
    std::getline(in, line); // header
    while (std::getline(in, line)) {
        if (line.empty())
            continue;
        std::istringstream cells(line);
        Town t;
        std::string rx, ry, zx, zy;
        std::getline(cells, t.name, '\t');
        std::getline(cells, rx, '\t');
        std::getline(cells, ry, '\t');
        std::getline(cells, zx, '\t');
        std::getline(cells, zy, '\t');
        t.ref = {std::stod(rx), std::stod(ry)};
        t.zone = {std::stod(zx), std::stod(zy)};
        towns.push_back(t);
    }
    return towns;
}

// Lake water on both pictures: clearly blue and darker than the sea or the rivers of the
// reference map. The zone's photographic finish keeps it in this range.
bool isLakeColour(QRgb c) {
    return qBlue(c) - qRed(c) >= 50 && qRed(c) <= 100;
}

struct Blob {
    Point centre;
    int area = 0;
};

// Connected lake-coloured areas inside a window, after removing strokes thinner than
// 2 * opening + 1 pixels (rivers, shore lines running off a lake).
std::vector<Blob> lakeBlobs(const QImage& img, QRect window, int opening) {
    window &= img.rect();
    const int w = window.width(), h = window.height();
    std::vector<char> mask(size_t(w) * h, 0);
    auto at = [&](std::vector<char>& m, int x, int y) -> char& { return m[size_t(y) * w + x]; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            at(mask, x, y) = isLakeColour(img.pixel(window.left() + x, window.top() + y));

    auto morph = [&](const std::vector<char>& in, bool erode) {
        std::vector<char> out(in.size(), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                bool all = true, any = false;
                for (int dy = -opening; dy <= opening; ++dy)
                    for (int dx = -opening; dx <= opening; ++dx) {
                        const int xx = x + dx, yy = y + dy;
                        const bool v =
                            xx >= 0 && yy >= 0 && xx < w && yy < h && in[size_t(yy) * w + xx];
                        all = all && v;
                        any = any || v;
                    }
                out[size_t(y) * w + x] = erode ? all : any;
            }
        return out;
    };
    if (opening > 0)
        mask = morph(morph(mask, true), false);

    std::vector<Blob> blobs;
    std::vector<int> stack;
    for (int y0 = 0; y0 < h; ++y0)
        for (int x0 = 0; x0 < w; ++x0) {
            if (!at(mask, x0, y0))
                continue;
            double sx = 0, sy = 0;
            int count = 0;
            at(mask, x0, y0) = 0;
            stack.assign(1, y0 * w + x0);
            while (!stack.empty()) {
                const int i = stack.back();
                stack.pop_back();
                const int x = i % w, y = i / w;
                sx += x;
                sy += y;
                ++count;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int xx = x + dx, yy = y + dy;
                        if (xx >= 0 && yy >= 0 && xx < w && yy < h && at(mask, xx, yy)) {
                            at(mask, xx, yy) = 0;
                            stack.push_back(yy * w + xx);
                        }
                    }
            }
            blobs.push_back({{window.left() + sx / count, window.top() + sy / count}, count});
        }
    std::sort(blobs.begin(), blobs.end(),
              [](const Blob& a, const Blob& b) { return a.area > b.area; });
    return blobs;
}

// Zone to reference map through the two pairs: turn and scale about the pivot pair.
struct TwoPointFit {
    Point zonePivot, refPivot;
    double scale = 1, angle = 0;

    TwoPointFit(const Town& pivot, const Town& second)
        : zonePivot(pivot.zone), refPivot(pivot.ref) {
        const double zx = second.zone.x - pivot.zone.x, zy = second.zone.y - pivot.zone.y;
        const double rx = second.ref.x - pivot.ref.x, ry = second.ref.y - pivot.ref.y;
        scale = std::hypot(rx, ry) / std::hypot(zx, zy);
        angle = std::atan2(ry, rx) - std::atan2(zy, zx);
    }

    Point map(Point p) const {
        const double dx = p.x - zonePivot.x, dy = p.y - zonePivot.y;
        const double c = std::cos(angle), s = std::sin(angle);
        return {refPivot.x + scale * (c * dx - s * dy), refPivot.y + scale * (s * dx + c * dy)};
    }
};

constexpr double kPi = 3.14159265358979323846;

} // namespace

TEST(ShippedPictures, MapsAre727By689ColourJpegs) {
    for (const char* name : {"reference_map.jpg", "example_zone.jpg"}) {
        SCOPED_TRACE(name);
        const QByteArray data = readAsset(name);
        ASSERT_FALSE(data.isEmpty());
        const JpegFrame frame = jpegFrame(data);
        ASSERT_TRUE(frame.found);
        EXPECT_EQ(frame.width, 727);
        EXPECT_EQ(frame.height, 689);
        EXPECT_EQ(frame.components, 3); // 24-bit colour: three 8-bit channels
        EXPECT_EQ(frame.precision, 8);

        QImageReader reader(assetPath(name));
        EXPECT_EQ(reader.format(), QByteArray("jpeg"));
        const QImage img = reader.read();
        ASSERT_FALSE(img.isNull()) << reader.errorString().toStdString();
        EXPECT_EQ(img.size(), QSize(727, 689));
        EXPECT_FALSE(img.isGrayscale());
    }
}

TEST(ShippedPictures, OwlIsA210By168Jpeg) {
    QImageReader reader(assetPath("owl.jpg"));
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    const QImage img = reader.read();
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.size(), QSize(210, 168));
}

TEST(ShippedPictures, IconIsOne48By48ImageOfAtMost256Colours) {
    const QByteArray data = readAsset("france.ico");
    ASSERT_GE(data.size(), 6 + 16 + 40);
    const auto* p = reinterpret_cast<const uchar*>(data.constData());
    EXPECT_EQ(qFromLittleEndian<quint16>(p + 0), 0); // reserved
    EXPECT_EQ(qFromLittleEndian<quint16>(p + 2), 1); // icon, not cursor
    ASSERT_EQ(qFromLittleEndian<quint16>(p + 4), 1); // one image
    EXPECT_EQ(p[6], 48);
    EXPECT_EQ(p[7], 48);
    const quint32 size = qFromLittleEndian<quint32>(p + 14);
    const quint32 offset = qFromLittleEndian<quint32>(p + 18);
    ASSERT_LE(qsizetype(offset) + qsizetype(size), data.size());
    // The image's own bitmap header: 48 wide, colour and mask 96 high, a palette of 8 bits.
    const uchar* dib = p + offset;
    EXPECT_EQ(qFromLittleEndian<quint32>(dib + 0), 40u);
    EXPECT_EQ(qFromLittleEndian<qint32>(dib + 4), 48);
    EXPECT_EQ(qFromLittleEndian<qint32>(dib + 8), 96);
    EXPECT_LE(qFromLittleEndian<quint16>(dib + 14), 8);
    EXPECT_LE(qFromLittleEndian<quint32>(dib + 32), 256u);

    const QImage img(assetPath("france.ico"));
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.size(), QSize(48, 48));
}

TEST(ShippedPictures, ReferenceSeaIsTheCanvasLightBlue) {
    const QImage ref = loadAsset("reference_map.jpg");
    ASSERT_FALSE(ref.isNull());
    // Open Atlantic off Brittany.
    double r = 0, g = 0, b = 0;
    for (int y = 328; y < 333; ++y)
        for (int x = 13; x < 18; ++x) {
            const QRgb c = ref.pixel(x, y);
            r += qRed(c) / 25.0;
            g += qGreen(c) / 25.0;
            b += qBlue(c) / 25.0;
        }
    EXPECT_NEAR(r, 172, 6);
    EXPECT_NEAR(g, 220, 6);
    EXPECT_NEAR(b, 243, 6);
}

TEST(ExampleRegistration, TownsAreOnBothPicturesAndTheZoneIsTurnedAndEnlarged) {
    const auto towns = readTowns();
    ASSERT_GE(towns.size(), 2u);
    for (const Town& t : towns) {
        SCOPED_TRACE(t.name);
        EXPECT_TRUE(QRectF(0, 0, 727, 689).contains(t.ref.x, t.ref.y));
        EXPECT_TRUE(QRectF(0, 0, 727, 689).contains(t.zone.x, t.zone.y));
    }
    const TwoPointFit fit(towns[0], towns[1]);
    const double turn = std::abs(std::remainder(fit.angle * 180 / kPi, 360.0));
    EXPECT_GE(turn, 20);
    EXPECT_LE(turn, 40);
    EXPECT_LT(fit.scale, 1.0 / 8); // the zone is drawn at a much larger scale
}

TEST(ExampleRegistration, ZoneLakesLandOnTheReferenceLakes) {
    const QImage ref = loadAsset("reference_map.jpg");
    const QImage zone = loadAsset("example_zone.jpg");
    ASSERT_FALSE(ref.isNull());
    ASSERT_FALSE(zone.isNull());
    const auto towns = readTowns();
    ASSERT_GE(towns.size(), 2u);
    const TwoPointFit fit(towns[0], towns[1]);

    // The two large lakes of the zone (small ones cut by the border are left out).
    const auto zoneLakes = lakeBlobs(zone, zone.rect(), 2);
    ASSERT_GE(zoneLakes.size(), 2u);
    ASSERT_GE(zoneLakes[1].area, 2000);

    // Lakes of the reference map around the pivot town.
    const QPoint pivot(int(std::lround(towns[0].ref.x)), int(std::lround(towns[0].ref.y)));
    const auto refLakes = lakeBlobs(ref, QRect(pivot - QPoint(40, 40), QSize(81, 81)), 0);

    std::vector<size_t> matched;
    for (int k = 0; k < 2; ++k) {
        const Point landed = fit.map(zoneLakes[k].centre);
        SCOPED_TRACE("zone lake at " + std::to_string(zoneLakes[k].centre.x) + ", " +
                     std::to_string(zoneLakes[k].centre.y));
        size_t best = refLakes.size();
        for (size_t i = 0; i < refLakes.size(); ++i)
            if (refLakes[i].area >= 4 &&
                (best == refLakes.size() ||
                 distance(landed, refLakes[i].centre) < distance(landed, refLakes[best].centre)))
                best = i;
        ASSERT_LT(best, refLakes.size()) << "no lake on the reference map near the pivot";
        EXPECT_LE(distance(landed, refLakes[best].centre), 3.0)
            << "lands at " << landed.x << ", " << landed.y << "; nearest lake "
            << refLakes[best].centre.x << ", " << refLakes[best].centre.y;
        matched.push_back(best);
    }
    EXPECT_NE(matched[0], matched[1]) << "both zone lakes land on the same reference lake";

    // Without the turn the same lakes miss: the registration depends on the rotation.
    TwoPointFit unturned = fit;
    unturned.angle = 0;
    EXPECT_GT(distance(unturned.map(zoneLakes[0].centre), refLakes[matched[0]].centre), 3.0);
}
