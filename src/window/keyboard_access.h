#pragma once
// Using the window from the keyboard alone. The focus starts on the reference map, where the
// first step is. Tab reaches the buttons, the chosen view option, the scroll bars and the map
// in front; a two-tone frame shows which control has the focus; on a
// map, the arrow keys move a crosshair (Maj: by 10 pixels) and Entrée presses there, as a
// click would. All of it is drawn over the controls, never into a picture, and shows only
// while the keyboard is in use: a mouse user sees the window as it was.

#include "surface/box_overlay.h"
#include "window/control_table.h"

#include <QObject>
#include <QPoint>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

class Controls;
class PictureBox;

// The part of `w` that its containers leave shown, in the coordinates of its window.
QRect shownRect(QWidget* w);

// The frame around the control with the focus, 4 pixels wide: a 2-pixel yellow band between
// two black lines. Whatever lies under it, dark or light, even both side by side, one of
// them differs from it by at least 3:1.
class FocusFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 4;
    static constexpr QRgb kDark = 0xFF000000;
    static constexpr QRgb kLight = 0xFFFFFF00;

    explicit FocusFrame(QWidget* window);
    // Surrounds the shown part of `target`; hides when `target` is null.
    void follow(QWidget* target);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The crosshair that points into a map from the keyboard. It lies over the map box as a child
// widget and lets every mouse event through; under a loupe it keeps its size, centred on the
// magnified pixel.
class Crosshair : public BoxOverlay {
    Q_OBJECT
public:
    static constexpr int kArm = 12; // from the pointed pixel to the arm's end
    static constexpr int kGap = 3;  // pixels left clear around the pointed pixel

    explicit Crosshair(PictureBox* box);
    // Centres the crosshair on the pixel `at` of the box.
    void pointAt(QPoint at);
    std::optional<QPoint> pointer() const override { return at_; }
    void paintThrough(QPainter& painter, const LoupeFrame& frame) const override;

private:
    QPoint at_;
};

class MapPointer : public QObject {
public:
    explicit MapPointer(PictureBox* box);

    QPoint position() const { return at_; }
    // Shows the crosshair when the box has the focus and the keyboard is in use.
    void refresh(bool keyboardInUse);
    // Told the pixel the crosshair points at whenever the keys move it, and nothing once it
    // goes.
    void setListener(std::function<void(std::optional<QPoint>)> listener) {
        listener_ = std::move(listener);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void move(int dx, int dy);
    void press();
    // A map takes the focus only while no shown box stands in front of it.
    void updateFocusPolicy();
    bool coveredByFront() const;

    PictureBox* box_;
    Crosshair* cross_;
    QPoint at_;
    bool keyboardInUse_ = false;
    std::function<void(std::optional<QPoint>)> listener_;
};

class KeyboardAccess : public QObject {
public:
    KeyboardAccess(Controls& controls, QWidget* window);

    bool keyboardInUse() const { return keyboardInUse_; }
    const MapPointer& pointer(Ctl map) const;
    MapPointer& pointer(Ctl map);

protected:
    // Watches the whole application: a key pressed in the window turns the keyboard marks on,
    // a mouse press turns them off.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    // The focus where an attempt begins: the reference map, where the first step is.
    void focusFirstStep();
    void followChosenView();

    static constexpr Ctl kViewOptions[] = {Ctl::Option1, Ctl::Option3, Ctl::Option5};
    Controls& controls_;
    QWidget* window_;
    FocusFrame* frame_;
    std::array<MapPointer*, 2> pointers_{};
    bool keyboardInUse_ = false;
};
