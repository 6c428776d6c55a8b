#pragma once
// A drawing laid over a picture box that never enters its picture (the pick rings, the
// keyboard's crosshair). It is a child widget of the box and draws through a LoupeFrame, so
// that a loupe over the box draws it again, in place, over the magnified picture.

#include "surface/loupe_frame.h"

#include <QRegion>
#include <QWidget>
#include <optional>

class PictureBox;

class BoxOverlay : public QWidget {
public:
    explicit BoxOverlay(PictureBox* box);

    // Draws in the coordinates of a view that shows the box through `frame`.
    virtual void paintThrough(QPainter& painter, const LoupeFrame& frame) const = 0;
    void setVisible(bool visible) override;
    // The box pixel this drawing points at, if it is a pointer.
    virtual std::optional<QPoint> pointer() const { return std::nullopt; }

protected:
    // Draws at x1, in this widget's own coordinates.
    void paintEvent(QPaintEvent* event) override;
    // Repaints here (all of it, or only where the drawing changed) and on any loupe that shows
    // the box.
    void changed();
    void changed(const QRegion& where);

private:
    PictureBox* box_;
};
