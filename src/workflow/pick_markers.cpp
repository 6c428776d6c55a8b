#include "workflow/pick_markers.h"

#include "surface/picture_box.h"
#include "window/controls.h"
#include "window/notice_line.h"
#include "workflow/workflow.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {
constexpr int kRadius = 10; // a ring around the 9-pixel mark, clear of it
const QColor kPivotColour(255, 214, 0);
const QColor kSecondColour(0, 220, 255);
const QColor kHalo(20, 20, 20);
} // namespace

PickRings::PickRings(PictureBox* map) : BoxOverlay(map) {
    setGeometry(map->rect());
    setAttribute(Qt::WA_NoSystemBackground);
    show();
}

void PickRings::setRings(std::vector<Ring> rings) {
    if (rings.size() == rings_.size() &&
        std::equal(rings.begin(), rings.end(), rings_.begin(), [](const Ring& a, const Ring& b) {
            return a.pixel == b.pixel && a.kind == b.kind;
        }))
        return;
    // Only around the rings that go and come: under a see-through drawing the whole map would
    // otherwise be painted again.
    QRegion where;
    for (const Ring& ring : rings_)
        where += bounds(ring);
    rings_ = std::move(rings);
    for (const Ring& ring : rings_)
        where += bounds(ring);
    changed(where);
}

QRect PickRings::bounds(const Ring& ring) {
    // The halo's outer edge and the badge at the upper right, with a pixel of smoothing.
    const int around = kRadius + 4, badge = kRadius + 3 + 8;
    return QRect(QPoint(ring.pixel.x() - around, ring.pixel.y() - badge),
                 QPoint(ring.pixel.x() + badge + 1, ring.pixel.y() + around + 1));
}

void PickRings::paintThrough(QPainter& painter, const LoupeFrame& frame) const {
    if (rings_.empty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QFont digit = font();
    digit.setBold(true);
    digit.setPixelSize(12);
    painter.setFont(digit);
    for (const Ring& ring : rings_) {
        // The pixel's middle.
        const QPointF centre = frame.boxToView(QPointF(ring.pixel) + QPointF(0.5, 0.5));
        const int radius = kRadius * frame.zoom;
        const QColor colour = ring.kind == Kind::Pivot ? kPivotColour : kSecondColour;
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(kHalo, 5));
        painter.drawEllipse(centre, radius, radius);
        painter.setPen(QPen(colour, 2.5));
        painter.drawEllipse(centre, radius, radius);
        if (ring.kind == Kind::Second) {
            // "2" on a dark disc at the ring's upper right.
            const QPointF badge = centre + QPointF(radius + 3, -radius - 3);
            painter.setPen(Qt::NoPen);
            painter.setBrush(kHalo);
            painter.drawEllipse(badge, 7, 7);
            painter.setPen(colour);
            painter.drawText(QRectF(badge.x() - 7, badge.y() - 7, 14, 14), Qt::AlignCenter,
                             QStringLiteral("2"));
        }
    }
    painter.restore();
}

PickMarkers::PickMarkers(Controls& controls, const WorkflowState& state)
    : controls_(controls), state_(state),
      reference_(new PickRings(controls.picture(Ctl::Picture1))),
      zone_(new PickRings(controls.picture(Ctl::Picture2))) {}

void PickMarkers::follow() {
    using K = PickRings::Kind;
    const reg::PickedPoints& p = state_.picks;
    std::vector<PickRings::Ring> reference, zone;
    if (state_.zoneStep < Step::Picked) {
        if (state_.refStep >= Step::AwaitingSecond)
            reference.push_back({{p.refX1, p.refY1}, K::Pivot});
        if (state_.refStep >= Step::Picked)
            reference.push_back({{p.refX2, p.refY2}, K::Second});
        if (state_.zoneStep >= Step::AwaitingSecond)
            zone.push_back({{p.zoneX1, p.zoneY1}, K::Pivot});
    }
    reference_->setRings(std::move(reference));
    zone_->setRings(std::move(zone));
}

void PickMarkers::clear() {
    reference_->setRings({});
    zone_->setRings({});
}

void PickMarkers::tellZoneOrder() {
    if (state_.zoneStep == Step::AwaitingPivot)
        controls_.notice().guide(
            QStringLiteral("Cliquez d'abord sur le point de la zone qui correspond à "
                           "la ville pivot, puis sur celui de la seconde ville."));
    else if (state_.zoneStep == Step::AwaitingSecond)
        controls_.notice().guide(QStringLiteral(
            "Cliquez maintenant sur le point de la zone qui correspond à la seconde ville."));
}
