// The shipped map's geography: its constants against the generator, its projection against
// an independent one (PROJ, through GDAL's gdaltransform), Lambert-93, the coordinates the user
// reads, and how the program recognises the map.

#include "generator_data.h"
#include "geography/georeferencing.h"
#include "geography/shipped_map.h"
#include "registration/rotation_raster.h"

#include <QImage>
#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using geo::LonLat;
using geo::ShippedMap;

const ShippedMap& shipped() {
    static const ShippedMap map(QImage(QStringLiteral(NORVANE_ASSETS_DIR "/reference_map.jpg")));
    return map;
}

// The place a French reading names: "45,90° N  6,13° E" gives (6.13, 45.90).
LonLat parseReading(QString text) {
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    EXPECT_EQ(parts.size(), 4) << text.toStdString();
    if (parts.size() != 4)
        return {};
    const auto value = [](const QString& number, const QString& side, const char* negative) {
        const double v = QString(number).remove(QStringLiteral("°")).toDouble();
        return side == QLatin1String(negative) ? -v : v;
    };
    return {value(parts[2], parts[3], "O"), value(parts[0], parts[1], "S")};
}

} // namespace

TEST(Geography, ConstantsFollowTheGenerator) {
    const QString script = generatorScript();
    EXPECT_TRUE(script.contains(QStringLiteral("PROJ = \"L2.5/46.5/44/49\"")));
    EXPECT_EQ(ShippedMap::kWestKm, generatorValue(script, "REF_X0"));
    EXPECT_EQ(ShippedMap::kEastKm, generatorValue(script, "REF_X1"));
    EXPECT_EQ(ShippedMap::kCentreNorthKm, generatorValue(script, "REF_YC"));
    EXPECT_EQ(ShippedMap::kWidth, generatorValue(script, "MAP_W"));
    EXPECT_EQ(ShippedMap::kHeight, generatorValue(script, "MAP_H"));
    // GMT's default ellipsoid, which the generator leaves as it is.
    EXPECT_FALSE(script.contains(QStringLiteral("PROJ_ELLIPSOID")));
}

// Places over the whole map. The pixels and the Lambert-93 coordinates were computed with PROJ,
//   echo LON LAT | gdaltransform -s_srs EPSG:4326 -output_xy -t_srs
//     "+proj=lcc +lat_0=46.5 +lon_0=2.5 +lat_1=44 +lat_2=49 +ellps=WGS84 +units=m"
// then x = (X / 1000 + 605) * 727 / 1250 - 0.5, y = 344 - Y / 1000 * 727 / 1250; and with
// -t_srs EPSG:2154 for Lambert-93.
TEST(Geography, ProjectionAgreesWithProj) {
    struct Row {
        const char* name;
        LonLat place;
        QPointF pixel, lambert93;
    };
    const Row rows[] = {
        {"Paris", {2.352, 48.857}, {345.052, 191.682}, {652454.713, 6862079.856}},
        {"Brest", {-4.486, 48.390}, {50.969, 208.586}, {146636.140, 6836217.365}},
        {"Calais", {1.858, 50.951}, {325.074, 56.000}, {619582.102, 7095583.204}},
        {"Strasbourg", {7.752, 48.573}, {576.546, 202.561}, {1050358.006, 6840854.817}},
        {"Nice", {7.262, 43.710}, {574.500, 517.503}, {1043411.359, 6299377.849}},
        {"Perpignan", {2.895, 42.699}, {370.215, 589.556}, {691386.041, 6177716.161}},
        {"Bayonne", {-1.475, 43.493}, {164.372, 533.552}, {338078.007, 6276248.610}},
        {"Bastia", {9.450, 42.697}, {682.558, 575.148}, {1228573.270, 6199088.090}},
        {"Annecy", {6.129, 45.899}, {514.958, 379.057}, {942543.502, 6538063.967}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const QPointF pixel = shipped().lonLatToPixel(r.place);
        EXPECT_NEAR(pixel.x(), r.pixel.x(), 0.002);
        EXPECT_NEAR(pixel.y(), r.pixel.y(), 0.002);
        const LonLat back = shipped().pixelToLonLat(pixel);
        EXPECT_NEAR(back.lon, r.place.lon, 1e-9);
        EXPECT_NEAR(back.lat, r.place.lat, 1e-9);

        const QPointF l93 = ShippedMap::lonLatToLambert93(r.place);
        EXPECT_NEAR(l93.x(), r.lambert93.x(), 0.01);
        EXPECT_NEAR(l93.y(), r.lambert93.y(), 0.01);
        const LonLat fromL93 = ShippedMap::lambert93ToLonLat(l93);
        EXPECT_NEAR(fromL93.lon, r.place.lon, 1e-9);
        EXPECT_NEAR(fromL93.lat, r.place.lat, 1e-9);
        // The map's own placement in Lambert-93, a similarity, within a millimetre.
        const QPointF placed = shipped().pixelToLambert93().map(pixel);
        EXPECT_NEAR(placed.x(), l93.x(), 0.001);
        EXPECT_NEAR(placed.y(), l93.y(), 0.001);
    }
    // The map is Lambert-93 turned by the cone's share of the half degree between the two
    // central meridians (0.36°): the world file's rotation terms are not zero.
    const QTransform& t = shipped().pixelToLambert93();
    EXPECT_NEAR(std::atan2(t.m12(), t.m11()) * 180.0 / M_PI, -0.363, 0.001);
    EXPECT_NEAR(std::hypot(t.m11(), t.m12()), ShippedMap::kMetresPerPixel, 0.001);
}

// The towns that GMT itself placed on the map when drawing it.
TEST(Geography, TownsWhereTheGeneratorDrewThem) {
    std::map<QString, LonLat> where;
    for (const Place& p : places("cities.tsv"))
        where[p.name] = {p.lon, p.lat};
    for (const auto& [name, town] : towns()) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(where.count(name));
        const QPointF pixel = shipped().lonLatToPixel(where[name]);
        EXPECT_NEAR(pixel.x(), town.refX, 0.006); // towns.tsv has two decimals
        EXPECT_NEAR(pixel.y(), town.refY, 0.006);
    }
}

// What the user reads with the pointer on the pixel of each town of the map: the reading names
// a place within one map pixel of the town, across and down.
TEST(Geography, ReadingAtEveryTownIsWithinAPixel) {
    int read = 0;
    for (const Place& p : places("cities.tsv")) {
        const QPointF truth = shipped().lonLatToPixel({p.lon, p.lat});
        const QPoint pixel = truth.toPoint();
        if (!QRect(0, 0, ShippedMap::kWidth, ShippedMap::kHeight).contains(pixel))
            continue;
        SCOPED_TRACE(p.name.toStdString());
        const QString reading = geo::frenchCoordinates(shipped().pixelToLonLat(pixel));
        const QPointF named = shipped().lonLatToPixel(parseReading(reading));
        EXPECT_LE(std::fabs(named.x() - truth.x()), 1.0) << reading.toStdString();
        EXPECT_LE(std::fabs(named.y() - truth.y()), 1.0) << reading.toStdString();
        ++read;
    }
    EXPECT_GT(read, 80);
}

TEST(Geography, FrenchCoordinates) {
    struct Row {
        LonLat place;
        const char* text;
    };
    const Row rows[] = {
        {{6.129, 45.899}, "45,90° N  6,13° E"},
        {{-4.486, 48.390}, "48,39° N  4,49° O"},
        {{-58.38, -34.60}, "34,60° S  58,38° O"},
        {{-0.004, -0.001}, "0,00° N  0,00° E"}, // no "minus zero" side
        {{0.005001, 10.0}, "10,00° N  0,01° E"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(geo::frenchCoordinates(r.place), QString::fromUtf8(r.text));
    // Annecy's own pixel reads as the example of the README.
    EXPECT_EQ(geo::frenchCoordinates(shipped().pixelToLonLat(QPointF(515, 379))),
              QStringLiteral("45,90° N  6,13° E"));
}

// The map is known by its pixels, not by its size.
TEST(Geography, RecognisesTheShippedMapByItsPixels) {
    const QImage map(QStringLiteral(NORVANE_ASSETS_DIR "/reference_map.jpg"));
    ASSERT_FALSE(map.isNull());
    EXPECT_TRUE(shipped().shows(map));
    EXPECT_TRUE(shipped().shows(map.convertToFormat(QImage::Format_ARGB32)));

    QImage touched = map.convertToFormat(QImage::Format_RGB32);
    touched.setPixel(400, 300, touched.pixel(400, 300) ^ 0x000001u);
    EXPECT_FALSE(shipped().shows(touched));
    QImage own(map.size(), QImage::Format_RGB32);
    own.fill(Qt::white);
    EXPECT_FALSE(shipped().shows(own));
    EXPECT_FALSE(shipped().shows(map.copy(0, 0, 726, 689)));
    EXPECT_FALSE(shipped().shows(QImage()));
    EXPECT_TRUE(shipped().shows(map)); // asked again after others
}

namespace {
struct Picks {
    QPointF zonePivot, zoneSecond, refPivot, refSecond;
    double zoneScale, rotation;
};

// Annecy then Chambéry, picked on their own pixels of both shipped pictures.
Picks examplePicks() {
    const auto t = towns();
    const Town& a = t.at(QStringLiteral("Annecy"));
    const Town& c = t.at(QStringLiteral("Chambéry"));
    Picks p;
    p.zonePivot = QPointF(std::round(a.zoneX), std::round(a.zoneY));
    p.zoneSecond = QPointF(std::round(c.zoneX), std::round(c.zoneY));
    p.refPivot = QPointF(std::round(a.refX), std::round(a.refY));
    p.refSecond = QPointF(std::round(c.refX), std::round(c.refY));
    const QPointF zone = p.zoneSecond - p.zonePivot, ref = p.refSecond - p.refPivot;
    p.zoneScale = std::hypot(ref.x(), ref.y()) / std::hypot(zone.x(), zone.y());
    p.rotation = (std::atan2(zone.y(), zone.x()) - std::atan2(ref.y(), ref.x())) * 180.0 / M_PI;
    return p;
}

QList<double> lines(const QByteArray& file) {
    QList<double> out;
    for (const QByteArray& line : file.split('\n'))
        if (!line.isEmpty())
            out.append(line.toDouble());
    return out;
}
} // namespace

// The canvas frame is the one the rotation raster draws in: each map pixel's dot position,
// taken back through canvasToMap, is the map pixel.
TEST(Georeferencing, CanvasFrameIsTheRasters) {
    const QPointF pivot(300, 200), canvasPivot(727, 689);
    for (double rotation : {0.0, 28.0, -28.0, 90.0, 181.5, 300.0}) {
        for (QPoint src : {QPoint(310, 200), QPoint(0, 0), QPoint(726, 688), QPoint(290, 250)}) {
            SCOPED_TRACE(rotation);
            reg::PixelState state;
            const reg::DotPosition dot =
                reg::placePixel(num::i16(src.x()), num::i16(src.y()), 300, 200, rotation, state);
            const QPointF back =
                geo::canvasToMap(canvasPivot, pivot, rotation).map(QPointF(dot.x, dot.y));
            EXPECT_NEAR(back.x(), src.x(), 1e-3);
            EXPECT_NEAR(back.y(), src.y(), 1e-3);
        }
    }
}

// The example zone registered through Annecy and Chambéry puts Aix-les-Bains, the third town
// on both pictures, where the map has it, and in Lambert-93 where it lies.
TEST(Georeferencing, ExampleZoneLandsOnTheMap) {
    const Picks p = examplePicks();
    const QTransform toMap = geo::zoneToMap(p.zonePivot, p.refPivot, p.zoneScale, p.rotation);
    const QPointF pivot = toMap.map(p.zonePivot), second = toMap.map(p.zoneSecond);
    EXPECT_NEAR(pivot.x(), p.refPivot.x(), 1e-9);
    EXPECT_NEAR(pivot.y(), p.refPivot.y(), 1e-9);
    EXPECT_NEAR(second.x(), p.refSecond.x(), 1e-9);
    EXPECT_NEAR(second.y(), p.refSecond.y(), 1e-9);

    const Town aix = towns().at(QStringLiteral("Aix-les-Bains"));
    const QPointF aixOnMap = toMap.map(QPointF(aix.zoneX, aix.zoneY));
    EXPECT_LT(std::hypot(aixOnMap.x() - aix.refX, aixOnMap.y() - aix.refY), 1.0);

    const QTransform toL93 = geo::pictureToLambert93(toMap);
    for (const Place& place : places("zone_places.tsv")) {
        if (place.kind != QLatin1String("V"))
            continue;
        SCOPED_TRACE(place.name.toStdString());
        const Town town = towns().at(place.name);
        const QPointF placed = toL93.map(QPointF(town.zoneX, town.zoneY));
        const QPointF truth = ShippedMap::lonLatToLambert93({place.lon, place.lat});
        EXPECT_LT(std::hypot(placed.x() - truth.x(), placed.y() - truth.y()), 2000.0);
    }
}

// The side files of a picture, under a French locale: decimal points, the world file's terms
// in GDAL's order, the point pairs in the georeferencer's frame.
TEST(Georeferencing, SideFiles) {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    const Picks p = examplePicks();
    const QTransform toL93 =
        geo::pictureToLambert93(geo::zoneToMap(p.zonePivot, p.refPivot, p.zoneScale, p.rotation));

    const QList<files::WholeFile> files = geo::placementFiles(QStringLiteral("/d/Zone.PNG"), toL93);
    ASSERT_EQ(files.size(), 3);
    EXPECT_EQ(files[0].path, QStringLiteral("/d/Zone.pgw"));
    EXPECT_EQ(files[1].path, QStringLiteral("/d/Zone.PNG.aux.xml"));
    EXPECT_EQ(files[2].path, QStringLiteral("/d/Zone.prj"));
    EXPECT_FALSE(files[0].bytes.contains(','));
    const QList<double> terms = lines(files[0].bytes);
    ASSERT_EQ(terms.size(), 6);
    const double expected[] = {toL93.m11(), toL93.m12(), toL93.m21(),
                               toL93.m22(), toL93.dx(),  toL93.dy()};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(terms[i], expected[i], 1e-9) << i;
    EXPECT_NE(terms[1], 0.0); // turned: rotation terms
    EXPECT_NE(terms[2], 0.0);
    EXPECT_TRUE(files[1].bytes.contains("<SRS"));
    EXPECT_TRUE(files[1].bytes.contains("AUTHORITY[\"EPSG\",\"2154\"]]</SRS>"));
    EXPECT_TRUE(files[2].bytes.startsWith("PROJCS[\"RGF_1993_Lambert_93\""));

    const QByteArray points =
        geo::georeferencerPoints({{p.zonePivot, p.refPivot}, {p.zoneSecond, p.refSecond}});
    const QList<QByteArray> rows = points.trimmed().split('\n');
    ASSERT_EQ(rows.size(), 4);
    EXPECT_TRUE(rows[0].startsWith("#CRS: PROJCS[\"RGF93 v1 / Lambert-93\""));
    EXPECT_EQ(rows[1], "mapX,mapY,sourceX,sourceY,enable,dX,dY,residual");
    const QList<QByteArray> first = rows[2].split(',');
    ASSERT_EQ(first.size(), 8);
    const QPointF refL93 = shipped().pixelToLambert93().map(p.refPivot);
    EXPECT_NEAR(first[0].toDouble(), refL93.x(), 1e-6);
    EXPECT_NEAR(first[1].toDouble(), refL93.y(), 1e-6);
    EXPECT_EQ(first[2].toDouble(), p.zonePivot.x() + 0.5);
    EXPECT_EQ(first[3].toDouble(), -(p.zonePivot.y() + 0.5));
    EXPECT_EQ(first.mid(4), (QList<QByteArray>{"1", "0", "0", "0"}));
    QLocale::setDefault(before);
}
