#pragma once
// The one window: builds the controls from the table, owns the window-level state and routes
// every event to its handler.

#include "registration/computation_run.h"
#include "viewer/map_loupe.h"
#include "viewer/pointer_readout.h"
#include "viewer/result_viewing.h"
#include "viewer/viewer.h"
#include "window/controls.h"
#include "window/keyboard_access.h"
#include "window/spare_time.h"
#include "workflow/pick_markers.h"
#include "workflow/workflow.h"

#include <QWidget>
#include <memory>

class MainWindow : public QWidget {
    Q_OBJECT
public:
    MainWindow();
    ~MainWindow() override;

    Controls& controls() { return *controls_; }
    WorkflowState& workflowState() { return workflowState_; }
    ScrollState& scrollState() { return scrollState_; }
    RegistrationState& registrationState() { return registrationState_; }
    bool computing() const { return run_->running(); }
    const KeyboardAccess& keyboardAccess() const { return *keyboard_; }
    ResultViewing& resultViewing() { return *resultViewing_; }
    PickMarkers& pickMarkers() { return *pickMarkers_; }
    SpareTime& spareTime() { return *spareTime_; }
    MapLoupe& mapLoupe() { return *mapLoupe_; }

protected:
    // Closing during a computation stops it at its next yield; the program then ends.
    void closeEvent(QCloseEvent* event) override;

private:
    void connectEvents();
    void startRun();
    // What goes beyond the steps: rings at the picks, guidance and the result's tools. Each
    // runs after the handler of the same event.
    void connectAdditions();
    // Gets ahead, while the user picks, of what the run would otherwise wait for.
    void prepareAhead();

    std::unique_ptr<Controls> controls_;
    WorkflowState workflowState_;
    ScrollState scrollState_;
    RegistrationState registrationState_;
    std::unique_ptr<Workflow> workflow_;
    std::unique_ptr<Viewer> viewer_;
    std::unique_ptr<ComputationRun> run_;
    KeyboardAccess* keyboard_ = nullptr; // a child of the window
    std::unique_ptr<PickMarkers> pickMarkers_;
    ResultViewing* resultViewing_ = nullptr;   // owned by the window
    MapLoupe* mapLoupe_ = nullptr;             // owned by the window
    SpareTime* spareTime_ = nullptr;           // owned by the window
    PointerReadout* pointerReadout_ = nullptr; // owned by the window
};
