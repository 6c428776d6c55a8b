#pragma once
// The loupe over the map in front while it is marked and picked: the wheel and + and -
// magnify it from x1 to x16 about the pointer, a drag with the middle button pans it, and a
// press, drag or release under it acts on the map pixel it shows, with the whole coordinates
// a click on that pixel at x1 gives. It returns to x1 when the next map comes to the front,
// when the computation starts, at a new attempt and when the marks are cleared.

#include <QObject>
#include <QPoint>

class Controls;
class Loupe;
class PictureBox;
class QWidget;
struct WorkflowState;

class MapLoupe : public QObject {
public:
    MapLoupe(Controls& controls, const WorkflowState& state, QWidget* window);

    int zoom() const;
    const Loupe& loupe() const { return *loupe_; }
    // Zooms by `steps` doublings (negative: halvings) about a point of the viewport's client
    // area.
    void zoomAt(QPoint p, int steps);
    // Moves the view by `by` view pixels (positive: towards the map's right and bottom).
    void pan(QPoint by);
    void reset();
    // After a release on a map: another map in front returns to x1.
    void follow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool active() const;
    // Where + and - zoom about: the keyboard's crosshair when it shows on the map, else the
    // pointer when it is over the map, else the middle of the view.
    QPoint keyAnchor() const;
    // Pans just enough to show the keyboard's crosshair when it moved out of sight.
    void keepCrosshairInSight();
    void tellZoom();

    Controls& controls_;
    const WorkflowState& state_;
    QWidget* window_;
    Loupe* loupe_;
    PictureBox* zoomed_ = nullptr; // the map magnified
};
