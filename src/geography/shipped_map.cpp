#include "geography/shipped_map.h"

#include "surface/built_picture.h"

#include <GeographicLib/Constants.hpp>
#include <GeographicLib/LambertConformalConic.hpp>
#include <cmath>

namespace geo {

namespace {
using GeographicLib::Constants;
using GeographicLib::LambertConformalConic;

constexpr double kParallel1 = 44.0, kParallel2 = 49.0, kOriginLatitude = 46.5;
constexpr double kMapMeridian = 2.5;     // the map's origin
constexpr double kLambert93Meridian = 3; // EPSG:2154
constexpr double kFalseEasting = 700000.0, kFalseNorthing = 6600000.0;
// GRS 80's flattening as EPSG gives it (GeographicLib derives it from the dynamical form factor
// and names no constant for it).
constexpr double kGrs80InverseFlattening = 298.257222101;

// A cone with its northings counted from the origin latitude (GeographicLib counts them from
// the latitude where the scale is smallest).
struct Cone {
    LambertConformalConic projection;
    double meridian;
    double originNorthing;

    Cone(double a, double f, double centralMeridian)
        : projection(a, f, kParallel1, kParallel2, 1.0), meridian(centralMeridian) {
        double x = 0;
        projection.Forward(meridian, kOriginLatitude, meridian, x, originNorthing);
    }
    QPointF forward(LonLat p) const {
        double x = 0, y = 0;
        projection.Forward(meridian, p.lat, p.lon, x, y);
        return {x, y - originNorthing};
    }
    LonLat reverse(QPointF xy) const {
        LonLat p;
        projection.Reverse(meridian, xy.x(), xy.y() + originNorthing, p.lat, p.lon);
        return p;
    }
};

const Cone& mapCone() {
    static const Cone cone(Constants::WGS84_a(), Constants::WGS84_f(), kMapMeridian);
    return cone;
}

const Cone& lambert93Cone() {
    static const Cone cone(Constants::GRS80_a(), 1.0 / kGrs80InverseFlattening, kLambert93Meridian);
    return cone;
}

// Projected metres from the map's origin of a pixel, and back. A pixel is kMetresPerPixel
// across; the window's west edge is the left edge of column 0, its middle north-south the
// middle of the picture's height.
QPointF pixelToProjected(QPointF pixel) {
    const double m = ShippedMap::kMetresPerPixel;
    return {ShippedMap::kWestKm * 1000.0 + (pixel.x() + 0.5) * m,
            ShippedMap::kCentreNorthKm * 1000.0 +
                (ShippedMap::kHeight / 2.0 - (pixel.y() + 0.5)) * m};
}

QPointF projectedToPixel(QPointF xy) {
    const double m = ShippedMap::kMetresPerPixel;
    return {(xy.x() - ShippedMap::kWestKm * 1000.0) / m - 0.5,
            ShippedMap::kHeight / 2.0 - (xy.y() - ShippedMap::kCentreNorthKm * 1000.0) / m - 0.5};
}

QString degrees(double value, QChar positive, QChar negative) {
    QString text = QString::number(std::fabs(value), 'f', 2);
    const bool south = value < 0 && text != QLatin1String("0.00");
    return text.replace(QLatin1Char('.'), QLatin1Char(',')) + QStringLiteral("° ") +
           (south ? negative : positive);
}
} // namespace

const ShippedMap& ShippedMap::instance() {
    static const ShippedMap map(builtPicture(QStringLiteral(":/decoded/reference_map.nvpx"),
                                             QStringLiteral(":/assets/reference_map.jpg")));
    return map;
}

ShippedMap::ShippedMap(QImage picture)
    : picture_(picture.isNull() ? picture : picture.convertToFormat(QImage::Format_RGB32)) {
    // Three corners fix the affine map; it is a similarity, so the rest follows exactly.
    const QPointF p0(0, 0), px(kWidth - 1, 0), py(0, kHeight - 1);
    const QPointF l0 = lonLatToLambert93(pixelToLonLat(p0));
    const QPointF lx = lonLatToLambert93(pixelToLonLat(px));
    const QPointF ly = lonLatToLambert93(pixelToLonLat(py));
    const QPointF perColumn = (lx - l0) / px.x(), perRow = (ly - l0) / py.y();
    pixelToLambert93_ =
        QTransform(perColumn.x(), perColumn.y(), perRow.x(), perRow.y(), l0.x(), l0.y());
}

bool ShippedMap::shows(const QImage& picture) const {
    if (picture.isNull() || picture_.isNull() || picture.size() != picture_.size())
        return false;
    if (picture.cacheKey() == picture_.cacheKey())
        return true;
    if (picture.cacheKey() != lastAsked_) {
        lastAsked_ = picture.cacheKey();
        lastAnswer_ = picture.convertToFormat(QImage::Format_RGB32) == picture_;
    }
    return lastAnswer_;
}

LonLat ShippedMap::pixelToLonLat(QPointF pixel) const {
    return mapCone().reverse(pixelToProjected(pixel));
}

QPointF ShippedMap::lonLatToPixel(LonLat place) const {
    return projectedToPixel(mapCone().forward(place));
}

QPointF ShippedMap::lonLatToLambert93(LonLat place) {
    return lambert93Cone().forward(place) + QPointF(kFalseEasting, kFalseNorthing);
}

LonLat ShippedMap::lambert93ToLonLat(QPointF lambert93) {
    return lambert93Cone().reverse(lambert93 - QPointF(kFalseEasting, kFalseNorthing));
}

QString frenchCoordinates(LonLat place) {
    return degrees(place.lat, QLatin1Char('N'), QLatin1Char('S')) + QStringLiteral("  ") +
           degrees(place.lon, QLatin1Char('E'), QLatin1Char('O'));
}

} // namespace geo
