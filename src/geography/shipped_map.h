#pragma once
// Where the shipped reference map lies on Earth, and how the program knows a picture is that
// map.
//
// The map was drawn by GMT (tools/assets/make_assets.py) in a Lambert conformal conic
// projection on WGS 84: origin 2.5° E 46.5° N, standard parallels 44° and 49° N. Its 727 x 689
// pixels cover 1250 projected kilometres from west to east, -605 km to +645 km from the origin,
// centred north-south on the origin. Lambert-93 (EPSG:2154) is the same cone on GRS 80 with
// its origin at 3° E and a false origin of 700 000 m / 6 600 000 m: on the map it is a turn of
// about 0.36° and a shift, exact to well under a metre (WGS 84 and RGF93 differ by less than
// one).
//
// Units: pixel coordinates as everywhere in the program, (0, 0) the centre of the top-left
// pixel, x to the right, y downwards, fractions allowed; longitudes and latitudes in degrees,
// east and north positive; Lambert-93 in metres, easting then northing.
// Accuracy: the projection itself is exact to a few nanometres (GeographicLib); what limits a
// place read on the map is the map: one pixel is about 1.7 km on the ground.

#include <QImage>
#include <QPointF>
#include <QString>
#include <QTransform>

namespace geo {

struct LonLat {
    double lon = 0; // degrees east
    double lat = 0; // degrees north
};

class ShippedMap {
public:
    static constexpr int kWidth = 727;
    static constexpr int kHeight = 689;
    // Projected kilometres of the map's window, from the origin (2.5° E, 46.5° N).
    static constexpr double kWestKm = -605.0;
    static constexpr double kEastKm = 645.0;
    static constexpr double kCentreNorthKm = 0.0;
    // Projected metres per pixel; the ground length of a pixel is within 0.25 % of it over
    // mainland France.
    static constexpr double kMetresPerPixel = (kEastKm - kWestKm) * 1000.0 / kWidth;

    // The map that ships inside the program, its picture read from the program's resources
    // once, on first use.
    static const ShippedMap& instance();

    // `picture` is the shipped map's picture, what shows() compares with.
    explicit ShippedMap(QImage picture);

    // The map's picture (Format_RGB32). A box that shows this very image (sharing its pixels)
    // is told for the shipped map at once, without comparing.
    const QImage& picture() const { return picture_; }

    // Whether `picture` is the shipped map: the same size and the same pixels (a picture of
    // the same size that differs in one pixel is not). Another image than picture() is
    // compared pixel by pixel, which takes a few milliseconds: the answer for the last one
    // asked about is kept until another is asked about. From the window's thread only.
    bool shows(const QImage& picture) const;

    LonLat pixelToLonLat(QPointF pixel) const;
    QPointF lonLatToPixel(LonLat place) const;

    // Lambert-93 (EPSG:2154) coordinates of a place, and back.
    static QPointF lonLatToLambert93(LonLat place);
    static LonLat lambert93ToLonLat(QPointF lambert93);
    // Map pixels to Lambert-93, exact to a millimetre: the map is a Lambert-93 similarity.
    const QTransform& pixelToLambert93() const { return pixelToLambert93_; }

private:
    QImage picture_;
    QTransform pixelToLambert93_;
    mutable qint64 lastAsked_ = 0;
    mutable bool lastAnswer_ = false;
};

// A place as the user reads it, latitude first, two decimals of a degree (about a kilometre,
// the precision a map pixel carries) and a decimal comma: "45,90° N  6,13° E"; west is "O".
QString frenchCoordinates(LonLat place);

} // namespace geo
