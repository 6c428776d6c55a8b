#include "viewer/map_loupe.h"

#include "surface/box_overlay.h"
#include "surface/picture_box.h"
#include "viewer/loupe.h"
#include "window/controls.h"
#include "window/notice_line.h"
#include "workflow/workflow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWheelEvent>

MapLoupe::MapLoupe(Controls& controls, const WorkflowState& state, QWidget* window)
    : QObject(window), controls_(controls), state_(state), window_(window) {
    PictureBox* reference = controls_.picture(Ctl::Picture1);
    PictureBox* zone = controls_.picture(Ctl::Picture2);
    loupe_ = new Loupe(reference->parentWidget(), {zone, reference}); // the zone stands in front
    loupe_->setPanButtons(Qt::MiddleButton);
    connect(loupe_, &Loupe::dragged, this, [this](QPoint by) { pan(-by); });
    for (PictureBox* map : {reference, zone})
        connect(map, &PictureBox::drawn, this, [this] { keepCrosshairInSight(); });
    // Keys go to whichever control has the focus, wheel turns to the widget under the pointer:
    // both are caught before them.
    qApp->installEventFilter(this);
}

int MapLoupe::zoom() const {
    return loupe_->zoom();
}

// From the first marking to the second zone point; the run and the result have their own.
bool MapLoupe::active() const {
    return state_.zoneStep != Step::Picked;
}

void MapLoupe::zoomAt(QPoint p, int steps) {
    const LoupeFrame now = loupe_->frame();
    const int to = LoupeFrame::stepped(now.zoom, steps);
    if (to == now.zoom)
        return;
    zoomed_ = loupe_->source();
    // The maps never move: only the offset changes.
    loupe_->set(LoupeFrame::placed(now.size, to, now.startZoomedAbout(p, to),
                                   QRect(now.origin, QSize(1, 1)), now.origin));
    tellZoom();
}

void MapLoupe::pan(QPoint by) {
    const LoupeFrame now = loupe_->frame();
    if (now.zoom == 1)
        return;
    loupe_->set(LoupeFrame::placed(now.size, now.zoom, now.start() + by,
                                   QRect(now.origin, QSize(1, 1)), now.origin));
}

void MapLoupe::reset() {
    loupe_->reset();
    zoomed_ = nullptr;
}

void MapLoupe::follow() {
    if (zoom() > 1 && loupe_->source() != zoomed_)
        reset();
}

void MapLoupe::tellZoom() {
    controls_.notice().sayBriefly(
        zoom() == 1 ? QStringLiteral("Loupe ×1")
                    : QStringLiteral("Loupe ×%1 — le bouton du milieu, glissé, déplace la vue")
                          .arg(zoom()));
}

namespace {
// The keyboard's crosshair on `map`, when it shows there.
std::optional<QPoint> crosshairOn(const PictureBox* map) {
    if (!map || !map->hasFocus())
        return std::nullopt;
    for (QObject* child : map->children())
        if (auto* overlay = dynamic_cast<BoxOverlay*>(child); overlay && !overlay->isHidden())
            if (const std::optional<QPoint> at = overlay->pointer())
                return at;
    return std::nullopt;
}
} // namespace

QPoint MapLoupe::keyAnchor() const {
    if (const std::optional<QPoint> cross = crosshairOn(loupe_->source()))
        return loupe_->frame().pixelToView(*cross);
    return loupe_->pointer().value_or(loupe_->rect().center());
}

void MapLoupe::keepCrosshairInSight() {
    if (zoom() == 1)
        return;
    const std::optional<QPoint> cross = crosshairOn(loupe_->source());
    if (!cross)
        return;
    const LoupeFrame f = loupe_->frame();
    const QPoint corner = f.boxToView(QPointF(*cross)).toPoint();
    const auto gap = [&](int at, int length) {
        return at < 0 ? at : at + f.zoom > length ? at + f.zoom - length : 0;
    };
    const QPoint by(gap(corner.x(), f.size.width()), gap(corner.y(), f.size.height()));
    if (!by.isNull())
        pan(by);
}

bool MapLoupe::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::Wheel)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != window_ || !active())
        return false;
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Plus && key != Qt::Key_Minus)
            return false;
        zoomAt(keyAnchor(), key == Qt::Key_Plus ? 1 : -1);
        return true;
    }
    const auto turn = loupe_->wheelTurn(controls_.widget(Ctl::Picture9), widget,
                                        *static_cast<QWheelEvent*>(event));
    if (!turn)
        return false;
    if (turn->notches != 0)
        zoomAt(turn->at, turn->notches);
    return true;
}
