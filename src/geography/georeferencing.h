#pragma once
// Pictures placed on the shipped map, and the files that tell GIS programs where they lie: a
// world file and the coordinate system, in Lambert-93 (EPSG:2154), and the picked point pairs
// in the list format of QGIS's georeferencer. Numbers in these files always have a decimal
// point, whatever the user's language.

#include "files/whole_files.h"

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QString>
#include <QTransform>

namespace geo {

// Pixels of the zone to pixels of the reference map, as the registration lays them: the zone
// pivot on the map pivot, lengths multiplied by `zoneScale`, and the zone turned back by
// `rotation` (degrees, the clockwise turn on the screen from the map pair's direction to the
// zone pair's).
QTransform zoneToMap(QPointF zonePivot, QPointF mapPivot, double zoneScale, double rotation);

// Pixels of a result canvas to pixels of the reference map: the canvas is the map turned by
// `rotation` about the map pivot, at the map's scale, the map pivot on `canvasPivot`.
QTransform canvasToMap(QPointF canvasPivot, QPointF mapPivot, double rotation);

// Where a picture's pixels lie in Lambert-93: `pictureToMap` followed by the shipped map's
// own placement.
QTransform pictureToLambert93(const QTransform& pictureToMap);

// The world file of a picture: six lines A, D, B, E, C, F, where a pixel (column, row) lies
// at (A column + B row + C, D column + E row + F), (C, F) being the centre of the top-left
// pixel.
QByteArray worldFile(const QTransform& pictureToLambert93);
// GDAL's side file (PAM) that gives a picture its coordinate system: Lambert-93.
QByteArray gdalAuxXml();
// Lambert-93 as the .prj file beside a picture gives it, for programs that read only that.
QByteArray esriPrj();

// The files that place the PNG picture `pngPath` in Lambert-93: NAME.pgw, NAME.png.aux.xml
// and NAME.prj beside it (NAME being `pngPath` without its ".png"). `pngPath` ends with ".png"
// (any case): GIS programs look for the world file of NAME.EXT as NAME and EXT's first and
// last letters then "w", and for NAME.EXT.aux.xml.
QList<files::WholeFile> placementFiles(const QString& pngPath,
                                       const QTransform& pictureToLambert93);
// Every file written beside the PNG picture `pngPath`: the placement files, then NAME.points.
// A picture written keeps none of them that it does not write: they would describe an earlier
// picture of the same name (its place, its point pairs).
QStringList sideFileNames(const QString& pngPath);

// One picked pair: a pixel of the picture and the map pixel it was matched with.
struct PointPair {
    QPointF picture;
    QPointF map;
};
// The pairs as QGIS's georeferencer saves them (a .points file): the coordinate system on a
// first "#CRS: " line, then one line per pair with the map point in Lambert-93 and the
// picture point in the georeferencer's pixel frame (pixel edges on whole numbers, rows
// counted downwards as negative numbers), enabled, with no residual (two pairs fit exactly).
QByteArray georeferencerPoints(const QList<PointPair>& pairs);

// Path of a side file: `pngPath` without its ".png" suffix (any case), then `suffix`.
QString besidePicture(const QString& pngPath, const QString& suffix);

} // namespace geo
