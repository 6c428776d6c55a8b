#include "viewer/viewer.h"

#include "registration/canvas_geometry.h"
#include "surface/picture_box.h"
#include "window/controls.h"

#include <QScrollBar>
#include <cmath>

namespace {
// The canvases that pan together, in the order they are moved.
constexpr Ctl kCanvases[] = {Ctl::Picture3, Ctl::Picture10, Ctl::Picture7};

// The value the bar stands at, the thumb's place while it is dragged.
num::i16 barValue(const QScrollBar* bar) {
    return num::i16(bar->sliderPosition());
}

num::i16 floorQuotient(num::i16 value, double divisor) {
    return num::toI16(std::abs(std::floor(double(value) / divisor)));
}
} // namespace

Viewer::Viewer(Controls& controls, ScrollState& scroll) : controls_(controls), scroll_(scroll) {}

void Viewer::zoneView() {
    showOnly(Ctl::Picture3);
}

void Viewer::compositeView() {
    showOnly(std::nullopt);
    Surface& composite = controls_.surface(Ctl::Picture7);
    composite.paintPicture(controls_.surface(Ctl::Picture10).image(), 0.0f, 0.0f);
    composite.paintPicture(controls_.surface(Ctl::Picture3).image(), 0.0f, 0.0f,
                           Surface::RasterOp::And);
    controls_.show(Ctl::Picture7);
}

void Viewer::referenceView() {
    showOnly(Ctl::Picture10);
}

void Viewer::showOnly(std::optional<Ctl> shown) {
    for (Ctl box : {Ctl::Picture1, Ctl::Picture2, Ctl::Picture3, Ctl::Picture4, Ctl::Picture7,
                    Ctl::Picture10}) {
        if (box == shown)
            controls_.show(box);
        else
            controls_.hide(box);
    }
}

void Viewer::horizontalPan() {
    pan(Ctl::HScroll1, scroll_.prevHValue, Qt::Horizontal);
}

void Viewer::verticalPan() {
    pan(Ctl::VScroll1, scroll_.prevVValue, Qt::Vertical);
}

// Moves the canvases by the difference between the bar's value and the one last applied.
void Viewer::pan(Ctl barId, num::i16& previous, Qt::Orientation direction) {
    const QScrollBar* bar = controls_.scrollBar(barId);
    const float delta = float(num::sub16(barValue(bar), previous));
    for (Ctl c : kCanvases) {
        PictureBox* canvas = controls_.picture(c);
        if (direction == Qt::Horizontal)
            canvas->setLeft(canvas->left() - delta);
        else
            canvas->setTop(canvas->top() - delta);
    }
    previous = barValue(bar);
}

void Viewer::scrollSetUp() {
    QScrollBar* h = controls_.scrollBar(Ctl::HScroll1);
    QScrollBar* v = controls_.scrollBar(Ctl::VScroll1);
    scroll_.viewWidth = reg::kMapWidth;
    scroll_.viewHeight = reg::kMapHeight;
    v->setMaximum(scroll_.viewHeight);
    h->setMaximum(scroll_.viewWidth);
    // A value that changes raises the bar's change event, which pans at once.
    v->setValue(floorQuotient(scroll_.viewHeight, 2));
    h->setValue(floorQuotient(scroll_.viewWidth, 2));
    v->setSingleStep(floorQuotient(scroll_.viewHeight, 20));
    h->setSingleStep(floorQuotient(scroll_.viewWidth, 20));
    v->setPageStep(floorQuotient(scroll_.viewHeight, 5));
    h->setPageStep(floorQuotient(scroll_.viewWidth, 5));
    horizontalPan();
    verticalPan();
}
