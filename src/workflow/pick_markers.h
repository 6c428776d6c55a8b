#pragma once
// Rings over the two maps at the points picked so far, and the order of the zone picks on the
// notice line. The rings are drawn by widgets laid over the map boxes: they never enter a map's
// picture, so neither the marks nor the computation ever see them.

#include "surface/box_overlay.h"

#include <QPoint>
#include <vector>

class Controls;
struct WorkflowState;

// A transparent layer over one map box that draws rings; clicks pass through it. Under a loupe
// the rings grow with the marks they surround.
class PickRings : public BoxOverlay {
public:
    enum class Kind { Pivot, Second };
    struct Ring {
        QPoint pixel; // the picked pixel of the map
        Kind kind;
    };
    explicit PickRings(PictureBox* map);
    void setRings(std::vector<Ring> rings);
    const std::vector<Ring>& rings() const { return rings_; }
    void paintThrough(QPainter& painter, const LoupeFrame& frame) const override;

private:
    // Where a ring draws on the box at x1.
    static QRect bounds(const Ring& ring);

    std::vector<Ring> rings_;
};

class PickMarkers {
public:
    PickMarkers(Controls& controls, const WorkflowState& state);

    // Rings at the picks of the pair being picked or just picked, from the step counters:
    // none once the run has started (zone step 3) or after a new attempt.
    void follow();
    void clear();
    // During zone pair picking, with no other notice shown: which point to click next.
    void tellZoneOrder();

    PickRings* referenceRings() const { return reference_; }
    PickRings* zoneRings() const { return zone_; }

private:
    Controls& controls_;
    const WorkflowState& state_;
    PickRings* reference_;
    PickRings* zone_;
};
