#include "viewer/magnified_views.h"

#include <algorithm>
#include <vector>

int deepestResultZoom(double zoneScale) {
    int k = LoupeFrame::kMaxZoom;
    while (k < 1024 && !(zoneScale * k >= 1.0))
        k *= 2;
    return k;
}

namespace {
// The canvas abscissa of view pixel `u`'s centre (ordinates alike).
double canvasAt(int start, int u, int zoom) {
    return (double(start) + u + 0.5) / zoom - 0.5;
}

// Along one axis of the view: the canvas pixel each view pixel shows, and the zone pixel (-1:
// none). The zone shows only on the canvas's own pixels, where the painting could put it.
struct Axis {
    std::vector<int> canvas, zone;
};
Axis axis(int length, int origin, int offset, int start, int zoom, int canvasLength,
          int (reg::ZoneStretch::*zoneAt)(double) const, const reg::ZoneStretch& stretch) {
    Axis a;
    a.canvas.resize(std::size_t(length));
    a.zone.resize(std::size_t(length));
    for (int u = 0; u < length; ++u) {
        const int c = origin + floorDiv(offset + u, zoom);
        const bool onCanvas = c >= 0 && c < canvasLength;
        a.canvas[std::size_t(u)] = std::clamp(c, 0, canvasLength - 1);
        a.zone[std::size_t(u)] = onCanvas ? (stretch.*zoneAt)(canvasAt(start, u, zoom)) : -1;
    }
    return a;
}
} // namespace

std::optional<QPoint> viewToZone(const LoupeFrame& frame, const reg::ZoneStretch& stretch,
                                 QPoint view) {
    const QPoint start = frame.start();
    const int column = stretch.columnAt(canvasAt(start.x(), view.x(), frame.zoom));
    const int row = stretch.rowAt(canvasAt(start.y(), view.y(), frame.zoom));
    if (column < 0 || row < 0)
        return std::nullopt;
    return QPoint(column, row);
}

QPointF zoneToView(const LoupeFrame& frame, const reg::ZoneStretch& stretch, QPointF zone) {
    // Canvas points count pixel centres on whole numbers, box points pixel corners.
    return frame.boxToView(stretch.zoneToCanvas(zone) + QPointF(0.5, 0.5));
}

QImage drawResultView(ResultView view, const LoupeFrame& frame, const ResultSources& sources) {
    QImage out(frame.size, QImage::Format_RGB32);
    const QImage& map = sources.mapCanvas;
    const QImage& zoneCanvas = sources.zoneCanvas;
    const QImage& zone = sources.zone;
    const QPoint start = frame.start();
    const Axis columns =
        axis(frame.size.width(), frame.origin.x(), frame.offset.x(), start.x(), frame.zoom,
             zoneCanvas.width(), &reg::ZoneStretch::columnAt, sources.stretch);
    const Axis rows =
        axis(frame.size.height(), frame.origin.y(), frame.offset.y(), start.y(), frame.zoom,
             zoneCanvas.height(), &reg::ZoneStretch::rowAt, sources.stretch);
    const bool zoneShown = !zone.isNull();
    const int width = frame.size.width();
    for (int v = 0; v < frame.size.height(); ++v) {
        const int canvasRow = rows.canvas[std::size_t(v)];
        const int zoneRow = zoneShown ? rows.zone[std::size_t(v)] : -1;
        auto* to = reinterpret_cast<QRgb*>(out.scanLine(v));
        const auto* mapRow = reinterpret_cast<const QRgb*>(map.constScanLine(canvasRow));
        if (view == ResultView::Map) {
            for (int u = 0; u < width; ++u)
                to[u] = mapRow[columns.canvas[std::size_t(u)]];
            continue;
        }
        const auto* canvasLine = reinterpret_cast<const QRgb*>(zoneCanvas.constScanLine(canvasRow));
        const auto* zoneLine =
            zoneRow >= 0 ? reinterpret_cast<const QRgb*>(zone.constScanLine(zoneRow)) : nullptr;
        for (int u = 0; u < width; ++u) {
            const int zc = columns.zone[std::size_t(u)];
            to[u] = zoneLine && zc >= 0 ? zoneLine[zc] : canvasLine[columns.canvas[std::size_t(u)]];
        }
        if (view == ResultView::Both)
            for (int u = 0; u < width; ++u)
                to[u] &= mapRow[columns.canvas[std::size_t(u)]];
    }
    return out;
}
