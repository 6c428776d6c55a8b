#include "geography/georeferencing.h"

#include "geography/shipped_map.h"

#include <cmath>
#include <numbers>

namespace geo {

namespace {
// Lambert-93 in the WKT of the OGC, with its EPSG codes, as GDAL writes it (gdalsrsinfo -o
// wkt1 EPSG:2154).
constexpr char kLambert93Wkt[] =
    R"(PROJCS["RGF93 v1 / Lambert-93",GEOGCS["RGF93 v1",)"
    R"(DATUM["Reseau_Geodesique_Francais_1993_v1",)"
    R"(SPHEROID["GRS 1980",6378137,298.257222101,AUTHORITY["EPSG","7019"]],)"
    R"(AUTHORITY["EPSG","6171"]],PRIMEM["Greenwich",0,AUTHORITY["EPSG","8901"]],)"
    R"(UNIT["degree",0.0174532925199433,AUTHORITY["EPSG","9122"]],AUTHORITY["EPSG","4171"]],)"
    R"(PROJECTION["Lambert_Conformal_Conic_2SP"],PARAMETER["latitude_of_origin",46.5],)"
    R"(PARAMETER["central_meridian",3],PARAMETER["standard_parallel_1",49],)"
    R"(PARAMETER["standard_parallel_2",44],PARAMETER["false_easting",700000],)"
    R"(PARAMETER["false_northing",6600000],UNIT["metre",1,AUTHORITY["EPSG","9001"]],)"
    R"(AXIS["Easting",EAST],AXIS["Northing",NORTH],AUTHORITY["EPSG","2154"]])";

// The same in the dialect of .prj files (gdalsrsinfo -o wkt_esri EPSG:2154).
constexpr char kLambert93Esri[] =
    R"(PROJCS["RGF_1993_Lambert_93",GEOGCS["GCS_RGF_1993",DATUM["D_RGF_1993",)"
    R"(SPHEROID["GRS_1980",6378137.0,298.257222101]],PRIMEM["Greenwich",0.0],)"
    R"(UNIT["Degree",0.0174532925199433]],PROJECTION["Lambert_Conformal_Conic"],)"
    R"(PARAMETER["False_Easting",700000.0],PARAMETER["False_Northing",6600000.0],)"
    R"(PARAMETER["Central_Meridian",3.0],PARAMETER["Standard_Parallel_1",49.0],)"
    R"(PARAMETER["Standard_Parallel_2",44.0],PARAMETER["Latitude_Of_Origin",46.5],)"
    R"(UNIT["Meter",1.0]])";

// A number as GIS files want it: a decimal point whatever the locale, enough digits for a
// millimetre over a picture of thousands of pixels.
QByteArray number(double value) {
    return QByteArray::number(value, 'f', 10);
}

// Turns offsets back by `rotation` degrees clockwise on the screen (y downwards): the inverse
// of the turn that the rotation raster gives the map.
QTransform turnBack(double rotation) {
    const double r = rotation * std::numbers::pi / 180.0;
    const double c = std::cos(r), s = std::sin(r);
    return QTransform(c, -s, s, c, 0, 0);
}
} // namespace

QTransform zoneToMap(QPointF zonePivot, QPointF mapPivot, double zoneScale, double rotation) {
    return QTransform::fromTranslate(-zonePivot.x(), -zonePivot.y()) *
           QTransform::fromScale(zoneScale, zoneScale) * turnBack(rotation) *
           QTransform::fromTranslate(mapPivot.x(), mapPivot.y());
}

QTransform canvasToMap(QPointF canvasPivot, QPointF mapPivot, double rotation) {
    return zoneToMap(canvasPivot, mapPivot, 1.0, rotation);
}

QTransform pictureToLambert93(const QTransform& pictureToMap) {
    return pictureToMap * ShippedMap::instance().pixelToLambert93();
}

QByteArray worldFile(const QTransform& t) {
    QByteArray out;
    for (double v : {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()})
        out += number(v) + '\n';
    return out;
}

QByteArray gdalAuxXml() {
    return QByteArray("<PAMDataset>\n  <SRS dataAxisToSRSAxisMapping=\"1,2\">") + kLambert93Wkt +
           "</SRS>\n</PAMDataset>\n";
}

QByteArray esriPrj() {
    return QByteArray(kLambert93Esri) + '\n';
}

QString besidePicture(const QString& pngPath, const QString& suffix) {
    QString stem = pngPath;
    if (stem.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        stem.chop(4);
    return stem + suffix;
}

QStringList sideFileNames(const QString& pngPath) {
    return {besidePicture(pngPath, QStringLiteral(".pgw")), pngPath + QStringLiteral(".aux.xml"),
            besidePicture(pngPath, QStringLiteral(".prj")),
            besidePicture(pngPath, QStringLiteral(".points"))};
}

QList<files::WholeFile> placementFiles(const QString& pngPath,
                                       const QTransform& pictureToLambert93) {
    const QStringList names = sideFileNames(pngPath);
    return {
        {names[0], worldFile(pictureToLambert93)}, {names[1], gdalAuxXml()}, {names[2], esriPrj()}};
}

QByteArray georeferencerPoints(const QList<PointPair>& pairs) {
    QByteArray out = QByteArray("#CRS: ") + kLambert93Wkt + '\n';
    out += "mapX,mapY,sourceX,sourceY,enable,dX,dY,residual\n";
    const QTransform& toLambert93 = ShippedMap::instance().pixelToLambert93();
    for (const PointPair& pair : pairs) {
        const QPointF map = toLambert93.map(pair.map);
        out += number(map.x()) + ',' + number(map.y()) + ',' + number(pair.picture.x() + 0.5) +
               ',' + number(-(pair.picture.y() + 0.5)) + ",1,0,0,0\n";
    }
    return out;
}

} // namespace geo
