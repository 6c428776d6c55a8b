#pragma once
// A magnified copy of a picture box, drawn over the viewport: the box, its place and its pixels
// stay as they are, so at x1 the loupe simply hides.
//
// It covers the viewport's client area and shows the first of its source boxes that is shown,
// through a LoupeFrame whose origin is the box pixel at the client's top-left corner at x1
// (the box's position, negated). The drawings laid over that box (rings, crosshair) are drawn
// again over the magnified picture, in their places. A press or release under the loupe goes
// to the box as one on the pixel shown there, in that pixel's whole coordinates; a drag with
// one of the pan buttons moves the view instead.

#include "surface/loupe_frame.h"

#include <QImage>
#include <QPoint>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class PictureBox;
class QWheelEvent;

class Loupe : public QWidget {
    Q_OBJECT
public:
    Loupe(QWidget* viewportClient, std::vector<PictureBox*> sources);

    int zoom() const { return zoom_; }
    QPoint offset() const { return offset_; }
    // Shows the loupe at zoom z > 1 with `offset` (clamped into range), or hides it at 1.
    void set(int zoom, QPoint offset);
    // Shows `frame`'s zoom and offset; its origin is the source's place.
    void set(const LoupeFrame& frame) { set(frame.zoom, frame.offset); }
    // Back to x1, forgetting any part of a wheel notch turned so far.
    void reset();

    // The pointer's place in the view, when it is over the view.
    std::optional<QPoint> pointer() const;
    // A wheel turned over the viewport `area` or a widget inside it, as it reached `target`:
    // the whole notches turned (a high-resolution wheel sends parts of a notch, kept until they
    // make one; negative: towards the user) and the view point under the pointer. Nothing when
    // the wheel was turned elsewhere.
    struct WheelTurn {
        int notches;
        QPoint at;
    };
    std::optional<WheelTurn> wheelTurn(const QWidget* area, const QWidget* target,
                                       const QWheelEvent& wheel);

    // The box magnified, and how: valid at every zoom, x1 included.
    PictureBox* source() const;
    LoupeFrame frame() const;

    // Mouse buttons whose drag moves the view rather than pressing on the box.
    void setPanButtons(Qt::MouseButtons buttons) { panButtons_ = buttons; }

    // What the loupe shows of `source` through `frame`, frame.size pixels; without it, the box's
    // picture magnified.
    using Drawing = std::function<QImage(const PictureBox& source, const LoupeFrame& frame)>;
    void setDrawing(Drawing drawing) { drawing_ = std::move(drawing); }

signals:
    // A pan button's drag moved by `by` view pixels since the last report.
    void dragged(QPoint by);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // As on a box: the second press of a double-click does nothing.
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QImage magnified(const QImage& picture) const;
    // The whole pixel shown at `p`, in the box's coordinates.
    QPointF pixelAt(QPointF p) const;

    std::vector<PictureBox*> sources_;
    Drawing drawing_;
    int zoom_ = 1;
    QPoint offset_;
    Qt::MouseButtons panButtons_ = Qt::NoButton;
    Qt::MouseButton panning_ = Qt::NoButton;
    QPoint dragFrom_;
    PictureBox* pressedOn_ = nullptr; // the box that got the press, for its release
    int wheelEighths_ = 0;            // eighths of a degree not yet a whole notch
};
