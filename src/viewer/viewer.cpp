#include "viewer/viewer.h"

#include "registration/canvas_geometry.h"
#include "surface/picture_box.h"
#include "window/controls.h"
#include "window/quick_scroll_bar.h"

#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <utility>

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
    const QImage& turned = controls_.surface(Ctl::Picture10).image();
    const QImage& zone = controls_.surface(Ctl::Picture3).image();
    if (compositeReady(turned, zone) &&
        ahead_.size() == QSize(composite.width(), composite.height())) {
        composite.paintPicture(ahead_, 0.0f, 0.0f); // the same pixels, computed ahead
    } else {
        composite.paintPicture(turned, 0.0f, 0.0f);
        composite.paintPicture(zone, 0.0f, 0.0f, Surface::RasterOp::And);
    }
    controls_.show(Ctl::Picture7);
}

bool Viewer::compositeAhead(int rows) {
    if (!controls_.isShown(Ctl::frame1))
        return true; // no result shown: nothing to get ahead of
    const QImage& turned = controls_.surface(Ctl::Picture10).image();
    const QImage& zone = controls_.surface(Ctl::Picture3).image();
    if (turned.size() != zone.size() || turned.format() != QImage::Format_RGB32 ||
        zone.format() != QImage::Format_RGB32)
        return true;
    if (ahead_.size() != turned.size() || turned.cacheKey() != aheadTurned_ ||
        zone.cacheKey() != aheadZone_) {
        ahead_ = QImage(turned.size(), QImage::Format_RGB32);
        aheadTurned_ = turned.cacheKey();
        aheadZone_ = zone.cacheKey();
        aheadRows_ = 0;
        if (ahead_.isNull())
            return true; // no memory to spare: the view computes it when asked
    }
    const int end = std::min(ahead_.height(), aheadRows_ + rows), width = ahead_.width();
    for (int y = aheadRows_; y < end; ++y) {
        const auto* t = reinterpret_cast<const QRgb*>(turned.constScanLine(y));
        const auto* z = reinterpret_cast<const QRgb*>(zone.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(ahead_.scanLine(y));
        for (int x = 0; x < width; ++x)
            out[x] = t[x] & z[x];
    }
    aheadRows_ = end;
    return aheadRows_ == ahead_.height();
}

bool Viewer::compositeReady(const QImage& turned, const QImage& zone) const {
    return !ahead_.isNull() && aheadRows_ == ahead_.height() && turned.cacheKey() == aheadTurned_ &&
           zone.cacheKey() == aheadZone_;
}

void Viewer::forgetComposite() {
    ahead_ = QImage();
    aheadRows_ = 0;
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

namespace {
// What the set-up gives a bar over a view of `size` pixels.
struct BarSetUp {
    int maximum, value, singleStep, pageStep;
};
BarSetUp barSetUp(num::i16 size) {
    return {size, floorQuotient(size, 2), floorQuotient(size, 20), floorQuotient(size, 5)};
}
} // namespace

void Viewer::scrollSetUp() {
    QScrollBar* h = controls_.scrollBar(Ctl::HScroll1);
    QScrollBar* v = controls_.scrollBar(Ctl::VScroll1);
    scroll_.viewWidth = reg::kMapWidth;
    scroll_.viewHeight = reg::kMapHeight;
    const BarSetUp across = barSetUp(scroll_.viewWidth), down = barSetUp(scroll_.viewHeight);
    v->setMaximum(down.maximum);
    h->setMaximum(across.maximum);
    // A value that changes raises the bar's change event, which pans at once.
    v->setValue(down.value);
    h->setValue(across.value);
    v->setSingleStep(down.singleStep);
    h->setSingleStep(across.singleStep);
    v->setPageStep(down.pageStep);
    h->setPageStep(across.pageStep);
    horizontalPan();
    verticalPan();
}

void Viewer::drawBarsAhead() {
    for (const auto& [id, size] :
         {std::pair(Ctl::HScroll1, reg::kMapWidth), std::pair(Ctl::VScroll1, reg::kMapHeight)}) {
        const BarSetUp b = barSetUp(num::i16(size));
        if (auto* bar = qobject_cast<QuickScrollBar*>(controls_.scrollBar(id)))
            bar->drawAhead(0, b.maximum, b.value, b.pageStep);
    }
}
