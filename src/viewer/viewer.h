#pragma once
// The three result views ("0", "50", "100") and the panning of the result canvases.

#include "viewer/scroll_state.h"
#include "window/control_table.h"

#include <Qt>
#include <optional>

class Controls;

class Viewer {
public:
    Viewer(Controls& controls, ScrollState& scroll);

    void zoneView();      // "0": the scaled zone
    void compositeView(); // "50": reference canvas AND zone canvas, rebuilt each time
    void referenceView(); // "100": the turned reference map

    // Pan steps, run on every change and scroll event of their bar.
    void horizontalPan();
    void verticalPan();

    // Ranges, centre values and steps of both bars; leaves the canvases at (-363, -344).
    void scrollSetUp();

private:
    // Sets the six boxes of the viewport, in a fixed order, showing `shown` alone (or none).
    void showOnly(std::optional<Ctl> shown);
    void pan(Ctl bar, num::i16& previous, Qt::Orientation direction);

    Controls& controls_;
    ScrollState& scroll_;
};
