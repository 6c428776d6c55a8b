#include "viewer/pointer_readout.h"

#include "geography/shipped_map.h"
#include "surface/picture_box.h"
#include "surface/surface.h"
#include "viewer/loupe.h"
#include "viewer/result_viewing.h"
#include "window/controls.h"
#include "window/notice_line.h"

#include <QMouseEvent>
#include <QWidget>
#include <cmath>

PointerReadout::PointerReadout(Controls& controls, const ResultViewing& result, QObject* parent)
    : QObject(parent), controls_(controls), result_(result) {
    // The boxes of the viewport and the loupes over them. Qt sends moves without a button
    // held only to widgets that track the mouse.
    for (QObject* child : result_.viewportClient()->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (qobject_cast<PictureBox*>(w) || qobject_cast<Loupe*>(w)) {
            w->setMouseTracking(true);
            w->installEventFilter(this);
        }
    }
}

QString PointerReadout::readingAt(QPointF mapPixel) const {
    const geo::ShippedMap& shipped = geo::ShippedMap::instance();
    const Surface& map = controls_.surface(Ctl::Picture1);
    if (shipped.shows(map.picture()))
        return geo::frenchCoordinates(shipped.pixelToLonLat(mapPixel));
    const QPoint pixel(int(std::lround(mapPixel.x())), int(std::lround(mapPixel.y())));
    if (!QRect(0, 0, map.width(), map.height()).contains(pixel))
        return {};
    return QStringLiteral("pixel %1, %2").arg(pixel.x()).arg(pixel.y());
}

void PointerReadout::show(std::optional<QPointF> mapPixel) {
    controls_.notice().setPointerReading(mapPixel ? readingAt(*mapPixel) : QString());
}

void PointerReadout::clear() {
    show(std::nullopt);
}

void PointerReadout::crosshairAt(std::optional<QPoint> pixel) {
    show(pixel ? std::optional<QPointF>(*pixel) : std::nullopt);
}

bool PointerReadout::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Leave) {
        show(std::nullopt);
        return false;
    }
    if (event->type() != QEvent::MouseMove)
        return false;
    // The box pixel under the pointer: on the box itself, or the one a loupe shows there.
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    const PictureBox* box = qobject_cast<PictureBox*>(watched);
    QPoint pixel = at;
    if (const auto* loupe = qobject_cast<Loupe*>(watched)) {
        box = loupe->source();
        pixel = loupe->frame().viewToBox(at);
    }
    const std::optional<Ctl> canvas = result_.shownCanvas();
    if (box && box == controls_.widget(Ctl::Picture1))
        show(QPointF(pixel));
    else if (box && canvas && box == controls_.widget(*canvas))
        show(result_.canvasToMap(*canvas).map(QPointF(pixel)));
    else
        show(std::nullopt);
    return false;
}
