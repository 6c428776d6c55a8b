#include "surface/box_overlay.h"

#include "surface/picture_box.h"

#include <QPainter>

BoxOverlay::BoxOverlay(PictureBox* box) : QWidget(box), box_(box) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void BoxOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintThrough(painter, LoupeFrame{size(), pos(), 1, {}});
}

void BoxOverlay::changed() {
    changed(QRegion(rect()));
}

void BoxOverlay::changed(const QRegion& where) {
    // The drawing is see-through: the box under all of `where` is painted again with it.
    update(where);
    emit box_->drawn();
}

void BoxOverlay::setVisible(bool visible) {
    const bool was = !isHidden();
    QWidget::setVisible(visible);
    if (was != visible)
        emit box_->drawn();
}
