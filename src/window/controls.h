#pragma once
// The window's controls, built from the control table and reached by name. Showing and hiding
// goes through here so that the order of the changes can be followed.

#include "window/control_table.h"

#include <QString>
#include <array>
#include <memory>
#include <vector>

class QAbstractButton;
class QLabel;
class QProgressBar;
class QRadioButton;
class QScrollBar;
class QWidget;
class PictureBox;
class Surface;
class NoticeLine;

class Controls {
public:
    // Builds every control inside `window`, in the state the window opens in.
    explicit Controls(QWidget* window);
    ~Controls();

    QWidget* widget(Ctl id) const { return widgets_[std::size_t(id)]; }
    // The control as its own kind. Asking for a control as a kind it is not stops the program
    // with a message naming it, in every build: it is a fault of the caller.
    PictureBox* picture(Ctl id) const;
    Surface& surface(Ctl id) const;
    QScrollBar* scrollBar(Ctl id) const;
    QRadioButton* option(Ctl id) const;
    QAbstractButton* button(Ctl id) const;
    QLabel* label(Ctl id) const; // labels and text boxes
    QProgressBar* progress() const;

    void show(Ctl id) { setShown(id, true); }
    void hide(Ctl id) { setShown(id, false); }
    // The line under the map.
    NoticeLine& notice() const { return *notice_; }

    // The control's own shown flag, whatever its containers show.
    bool isShown(Ctl id) const;

    // When set, every show and hide is appended as "+name" or "-name".
    void setTrace(std::vector<QString>* trace) { trace_ = trace; }

private:
    void setShown(Ctl id, bool shown);
    template <class Widget> Widget* as(Ctl id) const;

    std::array<QWidget*, std::size_t(Ctl::Count)> widgets_{};
    std::vector<QString>* trace_ = nullptr;
    std::unique_ptr<NoticeLine> notice_;
};
