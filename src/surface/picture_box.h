#pragma once
// A widget that shows a Surface and reports presses and releases in its pixels, as floats.
// Presses reach it from the mouse, from the keyboard's crosshair and through a loupe, always
// through press() and release().

#include "surface/surface.h"

#include <QWidget>

class PictureBox : public QWidget {
    Q_OBJECT
public:
    PictureBox(int width, int height, BgrColour background, int drawWidth, QWidget* parent);

    Surface& surface() { return surface_; }
    const Surface& surface() const { return surface_; }

    // Position in the container, in pixels; kept as floats as the handlers compute them.
    float left() const { return left_; }
    float top() const { return top_; }
    void setLeft(float left);
    void setTop(float top);

    // A press or release at a point of the box, in its pixels.
    void press(QPointF at);
    void release(QPointF at);

signals:
    void pressed(float x, float y);
    void released(float x, float y);
    // What the box shows changed: its picture, or a drawing laid over it.
    void drawn();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The second press of a double-click does nothing; its release still arrives.
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    Surface surface_;
    float left_ = 0.0f;
    float top_ = 0.0f;
};
