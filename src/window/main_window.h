#pragma once
// The one window: builds the controls from the table, owns the window-level state and routes
// every event to its handler.

#include "viewer/viewer.h"
#include "window/controls.h"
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

private:
    void connectEvents();
    void startRun();

    std::unique_ptr<Controls> controls_;
    WorkflowState workflowState_;
    ScrollState scrollState_;
    std::unique_ptr<Workflow> workflow_;
    std::unique_ptr<Viewer> viewer_;
};
