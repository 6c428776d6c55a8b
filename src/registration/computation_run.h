#pragma once
// The computation started by the second zone point: scale, zone painting, scroll set-up,
// rotation and the turned reference map under the busy display, then the result is revealed.
//
// The one file of registration/ that drives the window: it is the continuation of the second
// zone press, a handler built into the application. Every other file here belongs to the
// widget-free engine (norvane_core), and the build refuses a widget include in them.
// Only the engine's own errors (num::ArithmeticError, reg::RegistrationError) are turned into
// "pick the two zone points again"; anything else is a fault and propagates.

#include "registration/rotation_raster.h"
#include "registration/similarity.h"
#include "registration/zone_scaling.h"

class Controls;
class Viewer;
struct WorkflowState;

// The derived values of the last run; they persist from one run to the next.
struct RegistrationState {
    reg::PickedPoints picked; // the pairs as the user picked them, before the rotation step
    reg::Geometry geometry;
    reg::ZonePlacement placement;
    reg::PixelState pixel;
};

class ComputationRun {
public:
    ComputationRun(Controls& controls, WorkflowState& workflow, RegistrationState& registration,
                   Viewer& viewer);

    // Runs to the end, yielding to the event loop once per reference-map column.
    void run();
    bool running() const { return running_; }
    // Stops a run at its next yield (the window is closing); nothing is revealed.
    void stop() { stopRequested_ = true; }
    // Loads, once, what the busy display and the reveal first paint with (the wait cursor, the
    // style's pixmaps, the fonts of the hidden controls), so that the run does not wait on them.
    void prepare();

private:
    void busyDisplayOn();
    void busyDisplayOff();
    void reveal();
    void recoverFromFailure();

    Controls& controls_;
    WorkflowState& workflow_;
    RegistrationState& registration_;
    Viewer& viewer_;
    bool running_ = false;
    bool stopRequested_ = false;
    bool prepared_ = false;
};
