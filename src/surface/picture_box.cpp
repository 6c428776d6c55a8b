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

void PictureBox::mousePressEvent(QMouseEvent* event) {
    const QPointF p = event->position();
    emit pressed(float(p.x()), float(p.y()));
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
    const QPointF p = event->position();
    emit released(float(p.x()), float(p.y()));
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
}
