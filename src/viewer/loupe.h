#pragma once
// A magnified copy of the result view, drawn over the viewport's canvases: the canvases, their
// places and their pixels stay as they are, so at x1 the loupe simply hides.
//
// Geometry: the loupe covers the viewport's client area. Its frame is what the canvases show
// there at x1, from canvas pixel F = -(canvas position). At zoom z, loupe pixel p shows canvas
// pixel F + floor((offset + p) / z), each canvas pixel as a z x z square (nearest neighbour).
// The offset, in loupe pixels, stays within [0, size * (z - 1)]: the loupe always shows part of
// its frame.

#include <QPoint>
#include <QWidget>

class Controls;
class Surface;

class Loupe : public QWidget {
public:
    Loupe(Controls& controls, QWidget* viewportClient);

    int zoom() const { return zoom_; }
    QPoint offset() const { return offset_; }
    // Shows the loupe at zoom z > 1 with `offset` (clamped into range), or hides it at 1.
    void set(int zoom, QPoint offset);

    // The canvas pixel shown at a point of the viewport's client area.
    QPoint canvasPixelAt(QPoint p) const;
    // First canvas pixel of the frame: the canvases' top-left corner in the viewport, negated.
    QPoint frameOrigin() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const Surface* shownCanvas() const;
    QImage magnified(const QImage& canvas) const;

    Controls& controls_;
    int zoom_ = 1;
    QPoint offset_;
};
