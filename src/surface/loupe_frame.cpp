#include "surface/loupe_frame.h"

#include <algorithm>

int floorDiv(int a, int b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

int ceilDiv(int a, int b) {
    return -floorDiv(-a, b);
}

int LoupeFrame::stepped(int zoom, int steps, int deepest) {
    for (; steps > 0 && zoom < deepest; --steps)
        zoom *= 2;
    for (; steps < 0 && zoom > 1; ++steps)
        zoom /= 2;
    return zoom;
}

QPoint LoupeFrame::viewToBox(QPoint view) const {
    return origin +
           QPoint(floorDiv(offset.x() + view.x(), zoom), floorDiv(offset.y() + view.y(), zoom));
}

QPointF LoupeFrame::boxToView(QPointF box) const {
    return (box - QPointF(origin)) * zoom - QPointF(offset);
}

QPoint LoupeFrame::pixelToView(QPoint pixel) const {
    return (pixel - origin) * zoom - offset + QPoint(zoom / 2, zoom / 2);
}

QPoint LoupeFrame::startZoomedAbout(QPoint at, int to) const {
    at = QPoint(std::clamp(at.x(), 0, size.width() - 1), std::clamp(at.y(), 0, size.height() - 1));
    const auto axis = [&](int first, int shift, int point) {
        const int shown = shift + point;
        const int k = first + floorDiv(shown, zoom); // the box pixel
        const int inside = ((shown - floorDiv(shown, zoom) * zoom) * 2 + 1) * to / (2 * zoom);
        return k * to + inside - point;
    };
    return {axis(origin.x(), offset.x(), at.x()), axis(origin.y(), offset.y(), at.y())};
}

LoupeFrame LoupeFrame::placed(QSize size, int zoom, QPoint start, QRect origins, QPoint preferred) {
    zoom = std::max(zoom, 1);
    const auto axis = [zoom](int length, int from, int lo, int hi, int want, int& origin,
                             int& offset) {
        const int room = length * (zoom - 1);
        const int lowest = ceilDiv(from - room, zoom);
        const int highest = floorDiv(from, zoom);
        origin = std::clamp(std::min(std::max(want, lowest), highest), lo, hi);
        offset = std::clamp(from - origin * zoom, 0, room);
    };
    LoupeFrame f{size, {}, zoom, {}};
    int ox = 0, oy = 0, fx = 0, fy = 0;
    axis(size.width(), start.x(), origins.left(), origins.right(), preferred.x(), ox, fx);
    axis(size.height(), start.y(), origins.top(), origins.bottom(), preferred.y(), oy, fy);
    f.origin = {ox, oy};
    f.offset = {fx, fy};
    return f;
}
