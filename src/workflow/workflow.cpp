#include "workflow/workflow.h"

#include "surface/picture_box.h"
#include "window/controls.h"

#include <QRadioButton>

namespace {
constexpr BgrColour kRedMark = bgr(255, 0, 0);
constexpr BgrColour kBlueMark = bgr(0, 0, 255);
constexpr int kDotWidth = 9;
constexpr int kLineWidth = 2;
} // namespace

Workflow::Workflow(Controls& controls, WorkflowState& state, ScrollState& scroll,
                   std::function<void()> startRun)
    : controls_(controls), state_(state), scroll_(scroll), startRun_(std::move(startRun)) {}

void Workflow::pressMark(Surface& map, BgrColour colour, float x, float y) {
    map.pset(x, y, colour);
    state_.lastX = x;
    state_.lastY = y;
}

void Workflow::releaseMark(Surface& map, BgrColour colour, float x, float y) {
    map.setDrawWidth(kLineWidth);
    map.line(state_.lastX, state_.lastY, x, y, colour);
    map.setDrawWidth(kDotWidth);
    map.pset(x, y, colour);
}

void Workflow::referencePressed(float x, float y) {
    controls_.hide(Ctl::Command1);
    controls_.hide(Ctl::Text5);
    if (state_.refStep == 0)
        pressMark(controls_.surface(Ctl::Picture1), kRedMark, x, y);

    if (state_.refStep == 1) {
        state_.picks.refX1 = num::toI16(x);
        state_.picks.refY1 = num::toI16(y);
        state_.refStep = 2;
    } else if (state_.refStep == 2) {
        state_.refStep = 3;
        state_.picks.refX2 = num::toI16(x);
        state_.picks.refY2 = num::toI16(y);
        controls_.hide(Ctl::Text3);
        if (state_.zoneChosen == 0) {
            controls_.show(Ctl::chargezone);
            controls_.show(Ctl::Command2);
            controls_.show(Ctl::Picture2);
            controls_.hide(Ctl::Label6);
            state_.zoneChosen = 1;
        } else {
            controls_.show(Ctl::Picture2);
            showZoneMarking();
        }
    }
}

void Workflow::zonePressed(float x, float y) {
    if (state_.zoneStep == 0)
        pressMark(controls_.surface(Ctl::Picture2), kBlueMark, x, y);

    if (state_.zoneStep == 1) {
        state_.picks.zoneX1 = num::toI16(x);
        state_.picks.zoneY1 = num::toI16(y);
        state_.zoneStep = 2;
    } else if (state_.zoneStep == 2) {
        controls_.hide(Ctl::Label6);
        state_.picks.zoneX2 = num::toI16(x);
        state_.picks.zoneY2 = num::toI16(y);
        state_.zoneStep = 3;
        startRun_();
    }
}

void Workflow::referenceReleased(float x, float y) {
    if (state_.refStep != 0)
        return;
    releaseMark(controls_.surface(Ctl::Picture1), kRedMark, x, y);
}

void Workflow::zoneReleased(float x, float y) {
    if (state_.zoneStep != 0)
        return;
    releaseMark(controls_.surface(Ctl::Picture2), kBlueMark, x, y);
}

void Workflow::suite1Clicked() {
    controls_.hide(Ctl::Command1);
    controls_.hide(Ctl::clear);
    state_.refStep = 1;
    controls_.hide(Ctl::suite1);
    controls_.hide(Ctl::Text1);
    controls_.show(Ctl::Text3);
}

void Workflow::suite2Clicked() {
    controls_.hide(Ctl::clear);
    state_.zoneStep = 1;
    controls_.hide(Ctl::suite2);
    controls_.hide(Ctl::Text2);
    controls_.show(Ctl::Text4);
}

void Workflow::command2Clicked() {
    controls_.hide(Ctl::Command2);
    controls_.hide(Ctl::chargezone);
    showZoneMarking();
}

// Zone marking begins: its instruction, its buttons and the heading.
void Workflow::showZoneMarking() {
    controls_.show(Ctl::suite2);
    controls_.show(Ctl::Text2);
    controls_.show(Ctl::Label6);
    controls_.show(Ctl::clear);
}

void Workflow::clearClicked() {
    controls_.surface(controls_.isShown(Ctl::Picture2) ? Ctl::Picture2 : Ctl::Picture1).cls();
}

void Workflow::newtestClicked() {
    state_.zoneStep = 0;
    state_.refStep = 0;
    scroll_.prevHValue = 0;
    scroll_.prevVValue = 0;

    constexpr Ctl canvases[] = {Ctl::Picture3, Ctl::Picture10, Ctl::Picture7};
    for (Ctl c : canvases)
        controls_.picture(c)->setLeft(0.0f);
    for (Ctl c : canvases)
        controls_.picture(c)->setTop(0.0f);

    controls_.hide(Ctl::HScroll1);
    controls_.hide(Ctl::VScroll1);

    // Selecting "0" from code runs its view handler when it was not already selected.
    controls_.option(Ctl::Option3)->setChecked(false);
    controls_.option(Ctl::Option5)->setChecked(false);
    controls_.option(Ctl::Option1)->setChecked(true);

    for (Ctl box : {Ctl::Picture1, Ctl::Picture2, Ctl::Picture3, Ctl::Picture4, Ctl::Picture7,
                    Ctl::Picture10})
        controls_.surface(box).cls();

    for (Ctl c : {Ctl::newtest, Ctl::frame1, Ctl::Picture4, Ctl::Picture3, Ctl::Picture2,
                  Ctl::Picture7, Ctl::Text4})
        controls_.hide(c);
    for (Ctl c : {Ctl::Text1, Ctl::Label6, Ctl::clear, Ctl::suite1, Ctl::Picture1})
        controls_.show(c);
}
