#include "surface/picture_box.h"

#include <QMouseEvent>
#include <QPainter>

PictureBox::PictureBox(int width, int height, BgrColour background, int drawWidth, QWidget* parent)
    : QWidget(parent), surface_(width, height, background, drawWidth) {
    setFixedSize(width, height);
    setAttribute(Qt::WA_StaticContents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    surface_.setChangeListener([this](const QRect& rect) {
        if (!isHidden())
            update(rect);
        emit drawn();
    });
}

void PictureBox::setLeft(float left) {
    left_ = left;
    move(Surface::pixelIndex(left_), pos().y());
}

void PictureBox::setTop(float top) {
    top_ = top;
    move(pos().x(), Surface::pixelIndex(top_));
}

void PictureBox::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect r = event->rect();
    painter.drawImage(r.topLeft(), surface_.image(), r);
}

void PictureBox::press(QPointF at) {
    emit pressed(float(at.x()), float(at.y()));
}

void PictureBox::release(QPointF at) {
    emit released(float(at.x()), float(at.y()));
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
    press(event->position());
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
    release(event->position());
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
}
