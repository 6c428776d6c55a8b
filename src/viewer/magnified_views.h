#pragma once
// The result's three views as the loupe shows them when magnified, drawn for the view's own
// pixels from the pictures themselves: nothing larger than the view is made (at x1024 an
// enlarged canvas would be 1.5 million pixels wide).
//
// View pixel (u, v) of a frame at zoom z whose first pixel is `start` (LoupeFrame::start()) has
// its centre on the canvas point X = (start.x + u + 0.5) / z - 0.5, with canvas pixel centres on
// whole numbers (Y alike). There:
// - view "0" shows the zone pixel that the zone's stretch puts at (X, Y) (reg::ZoneStretch: the
//   rule that paints the zone canvas, evaluated at finer places), and the zone canvas's own pixel
//   where (X, Y) is off the painted zone;
// - view "100" shows the turned map's canvas pixel under (X, Y): the canvas magnified, since the
//   map has no finer pixels;
// - view "50" shows the bitwise AND of the two, pixel by pixel, as the composite canvas is the
//   AND of the two canvases.
// Nearest pixel, no smoothing. At x1 each view is its canvas, pixel for pixel.

#include "registration/zone_scaling.h"
#include "surface/loupe_frame.h"

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <optional>

enum class ResultView { Zone, Both, Map };

struct ResultSources {
    QImage zone; // the zone box's picture with its marks, as the run painted it
    reg::ZoneStretch stretch;
    QImage zoneCanvas; // the zone at the map's scale
    QImage mapCanvas;  // the turned map
};

// The deepest zoom of a result whose zone is painted at `zoneScale`: the first power of two K
// at which a zone pixel covers at least one screen pixel (zoneScale * K >= 1), within
// x16 .. x1024.
int deepestResultZoom(double zoneScale);

// The zone pixel shown at view pixel `view`, or nothing where the view shows no zone pixel.
std::optional<QPoint> viewToZone(const LoupeFrame& frame, const reg::ZoneStretch& stretch,
                                 QPoint view);
// Where zone point `zone` (zone pixel centres on whole numbers) lands in the view, in the view
// points of LoupeFrame::boxToView (view pixel u's middle is u + 0.5).
QPointF zoneToView(const LoupeFrame& frame, const reg::ZoneStretch& stretch, QPointF zone);

// The view `view` through `frame`, frame.size pixels, in Format_RGB32. The sources are in
// Format_RGB32; both canvases have the same size.
QImage drawResultView(ResultView view, const LoupeFrame& frame, const ResultSources& sources);
