#include "workflow/workflow.h"

#include "surface/picture_box.h"
#include "window/busy_pointer.h"
#include "window/controls.h"
#include "window/notice_line.h"

#include "workflow/background_load.h"
#include "workflow/open_dialog.h"
#include "workflow/picture_loader.h"
#include "workflow/picture_size_notice.h"

#include <QApplication>
#include <QFileDialog>
#include <QRadioButton>

namespace {
constexpr BgrColour kRedMark = bgr(255, 0, 0);
constexpr BgrColour kBlueMark = bgr(0, 0, 255);
constexpr int kDotWidth = 9;
constexpr int kLineWidth = 2;

const QString kSameCity = QStringLiteral(
    "Cette ville est déjà le point pivot : cliquez sur une autre ville pour le second point.");
const QString kSameZonePoint =
    QStringLiteral("Ce point est déjà le point pivot de la zone : cliquez sur un autre point.");

// Reads a user's picture off the window's thread; a load that lasts says so under the map, and
// a successful one takes that line away again.
LoadedPicture loadUserPicture(Controls& controls, const QString& fileName) {
    bool told = false;
    LoadedPicture loaded =
        loadInBackground(fileName, controls.widget(Ctl::Picture9)->window(), [&] {
            controls.notice().say(loadingNotice());
            told = true;
        });
    if (told && loaded.ok())
        controls.notice().clear();
    return loaded;
}

// A second point on the pivot's own pixel gives the pair no length: it cannot be registered.
bool onPivot(float x, float y, num::i16 pivotX, num::i16 pivotY) {
    return num::toI16(x) == pivotX && num::toI16(y) == pivotY;
}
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
    controls_.notice().clear();
    controls_.hide(Ctl::Command1);
    controls_.hide(Ctl::Text5);
    if (state_.refStep == Step::Marking)
        pressMark(controls_.surface(Ctl::Picture1), kRedMark, x, y);

    if (state_.refStep == Step::AwaitingPivot) {
        state_.picks.refX1 = num::toI16(x);
        state_.picks.refY1 = num::toI16(y);
        state_.refStep = Step::AwaitingSecond;
    } else if (state_.refStep == Step::AwaitingSecond) {
        if (onPivot(x, y, state_.picks.refX1, state_.picks.refY1)) {
            controls_.notice().say(kSameCity);
            return;
        }
        state_.refStep = Step::Picked;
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
    controls_.notice().clear();
    if (state_.zoneStep == Step::Marking)
        pressMark(controls_.surface(Ctl::Picture2), kBlueMark, x, y);

    if (state_.zoneStep == Step::AwaitingPivot) {
        state_.picks.zoneX1 = num::toI16(x);
        state_.picks.zoneY1 = num::toI16(y);
        state_.zoneStep = Step::AwaitingSecond;
    } else if (state_.zoneStep == Step::AwaitingSecond) {
        if (onPivot(x, y, state_.picks.zoneX1, state_.picks.zoneY1)) {
            controls_.notice().say(kSameZonePoint);
            return;
        }
        controls_.hide(Ctl::Label6);
        state_.picks.zoneX2 = num::toI16(x);
        state_.picks.zoneY2 = num::toI16(y);
        state_.zoneStep = Step::Picked;
        startRun_();
    }
}

void Workflow::referenceReleased(float x, float y) {
    if (state_.refStep != Step::Marking)
        return;
    releaseMark(controls_.surface(Ctl::Picture1), kRedMark, x, y);
}

void Workflow::zoneReleased(float x, float y) {
    if (state_.zoneStep != Step::Marking)
        return;
    releaseMark(controls_.surface(Ctl::Picture2), kBlueMark, x, y);
}

void Workflow::suite1Clicked() {
    controls_.notice().clear();
    controls_.hide(Ctl::Command1);
    controls_.hide(Ctl::clear);
    state_.refStep = Step::AwaitingPivot;
    controls_.hide(Ctl::suite1);
    controls_.hide(Ctl::Text1);
    controls_.show(Ctl::Text3);
}

void Workflow::suite2Clicked() {
    controls_.notice().clear();
    controls_.hide(Ctl::clear);
    state_.zoneStep = Step::AwaitingPivot;
    controls_.hide(Ctl::suite2);
    controls_.hide(Ctl::Text2);
    controls_.show(Ctl::Text4);
}

void Workflow::command2Clicked() {
    controls_.notice().clear();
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
    controls_.notice().clear();
    controls_.surface(controls_.isShown(Ctl::Picture2) ? Ctl::Picture2 : Ctl::Picture1).cls();
}

void Workflow::newtestClicked() {
    controls_.notice().clear();
    state_.zoneStep = Step::Marking;
    state_.refStep = Step::Marking;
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

// The chosen file's full name, or an empty name when the dialog was cancelled.
QString Workflow::askForPicture() {
    QFileDialog dialog(controls_.widget(Ctl::Picture9)->window());
    configureOpenDialog(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

void Workflow::command1Clicked() {
    controls_.notice().clear();
    const QString fileName = askForPicture();
    if (fileName.isEmpty())
        return; // cancelled: everything stays as it was
    LoadedPicture loaded;
    {
        BusyPointer busy;
        controls_.hide(Ctl::Command1);
        loaded = loadUserPicture(controls_, fileName);
        if (loaded.ok())
            controls_.surface(Ctl::Picture1).setPicture(loaded.image);
    }
    if (!loaded.ok()) {
        controls_.notice().say(loaded.error); // marking goes on with the previous map
        return;
    }
    controls_.hide(Ctl::Text5);
    tellPictureSize(loaded.fullSize);
}

void Workflow::chargezoneClicked() {
    controls_.notice().clear();
    controls_.hide(Ctl::Command2);
    const QString fileName = askForPicture();
    if (fileName.isEmpty()) {
        controls_.show(Ctl::Command2); // cancelled: the same choice again
        return;
    }
    LoadedPicture loaded;
    {
        BusyPointer busy;
        state_.zoneFileName = fileName;
        controls_.hide(Ctl::chargezone);
        loaded = loadUserPicture(controls_, state_.zoneFileName);
        if (loaded.ok())
            controls_.surface(Ctl::Picture2).setPicture(loaded.image);
    }
    if (!loaded.ok()) {
        // Another file, or the example zone: the choice is offered again.
        controls_.show(Ctl::chargezone);
        controls_.show(Ctl::Command2);
        controls_.notice().say(loaded.error);
        return;
    }
    showZoneMarking();
    tellPictureSize(loaded.fullSize);
}

// A loaded picture of another size than a map's is shown as it is: say what that means.
void Workflow::tellPictureSize(QSize size) {
    if (const QString notice = pictureSizeNotice(size); !notice.isEmpty())
        controls_.notice().say(notice);
}
