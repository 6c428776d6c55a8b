#pragma once
// The guided steps: marking, pair picking, the zone source choice, clearing and new attempts.
// One function per event; each performs its steps in the order the user sees them.

#include "registration/similarity.h"
#include "surface/colour.h"
#include "viewer/scroll_state.h"

#include <QImage>
#include <QString>
#include <functional>

class Controls;
class Surface;

// Where each map stands in its pair picking. The values are those the steps always had.
enum class Step : num::i16 {
    Marking = 0,        // the user marks points freely
    AwaitingPivot = 1,  // the next press picks the pair's first point, the pivot
    AwaitingSecond = 2, // the next press picks the pair's second point
    Picked = 3,         // both points are picked
};

struct WorkflowState {
    Step refStep = Step::Marking;
    Step zoneStep = Step::Marking;
    num::i16 zoneChosen = 0; // 1 once the zone source choice has been offered
    reg::PickedPoints picks;
    float lastX = 0.0f; // last marking press, on either map
    float lastY = 0.0f;
    QString zoneFileName;
};

class Workflow {
public:
    Workflow(Controls& controls, WorkflowState& state, ScrollState& scroll,
             std::function<void()> startRun);

    void referencePressed(float x, float y);
    void zonePressed(float x, float y);
    void referenceReleased(float x, float y);
    void zoneReleased(float x, float y);
    void suite1Clicked();
    void suite2Clicked();
    void command2Clicked();
    void command1Clicked();   // the user's own reference map
    void chargezoneClicked(); // the user's own zone
    void clearClicked();
    void newtestClicked();

private:
    void pressMark(Surface& map, BgrColour colour, float x, float y);
    void releaseMark(Surface& map, BgrColour colour, float x, float y);
    void showZoneMarking();
    QString askForPicture();
    void tellPictureSize(QSize size);

    Controls& controls_;
    WorkflowState& state_;
    ScrollState& scroll_;
    std::function<void()> startRun_;
};
