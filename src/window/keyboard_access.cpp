#include "window/keyboard_access.h"

#include "surface/picture_box.h"
#include "window/controls.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QRadioButton>
#include <QScrollBar>
#include <algorithm>

QRect shownRect(QWidget* w) {
    QRect r = w->rect();
    for (QWidget* p = w; !p->isWindow(); p = p->parentWidget()) {
        r.translate(p->pos());
        r &= p->parentWidget()->rect();
    }
    return r;
}

FocusFrame::FocusFrame(QWidget* window) : QWidget(window) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("Cadre du focus"));
    hide();
}

void FocusFrame::follow(QWidget* target) {
    if (!target || target == window() || target->window() != window()) {
        hide();
        return;
    }
    const QRect inner = shownRect(target);
    const QRect outer = inner.adjusted(-kWidth, -kWidth, kWidth, kWidth);
    setGeometry(outer);
    setMask(QRegion(rect()) - QRegion(inner.translated(-outer.topLeft())));
    raise();
    show();
    update();
}

void FocusFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgb(kDark));
    painter.fillRect(rect().adjusted(1, 1, -1, -1), QColor::fromRgb(kLight));
    painter.fillRect(rect().adjusted(kWidth - 1, kWidth - 1, 1 - kWidth, 1 - kWidth),
                     QColor::fromRgb(kDark));
}

Crosshair::Crosshair(PictureBox* box) : BoxOverlay(box) {
    setAccessibleName(QStringLiteral("Croix de visée"));
    constexpr int c = kArm, len = kArm - kGap;
    resize(2 * c + 1, 2 * c + 1);
    QRegion arms;
    arms += QRect(0, c - 1, len, 3);
    arms += QRect(c + kGap + 1, c - 1, len, 3);
    arms += QRect(c - 1, 0, 3, len);
    arms += QRect(c - 1, c + kGap + 1, 3, len);
    setMask(arms);
    hide();
}

void Crosshair::pointAt(QPoint at) {
    at_ = at;
    move(at.x() - kArm, at.y() - kArm);
    changed();
}

void Crosshair::paintThrough(QPainter& painter, const LoupeFrame& frame) const {
    // White arms with a black core: seen on light and dark map colours alike.
    constexpr int c = kArm, len = kArm - kGap;
    const QPoint corner = frame.pixelToView(at_) - QPoint(c, c);
    const auto arm = [&](QRect r) { painter.fillRect(r.translated(corner), Qt::white); };
    const auto core = [&](QRect r) { painter.fillRect(r.translated(corner), Qt::black); };
    arm(QRect(0, c - 1, len, 3));
    arm(QRect(c + kGap + 1, c - 1, len, 3));
    arm(QRect(c - 1, 0, 3, len));
    arm(QRect(c - 1, c + kGap + 1, 3, len));
    core(QRect(0, c, len, 1));
    core(QRect(c + kGap + 1, c, len, 1));
    core(QRect(c, 0, 1, len));
    core(QRect(c, c + kGap + 1, 1, len));
}

MapPointer::MapPointer(PictureBox* box)
    : QObject(box), box_(box), cross_(new Crosshair(box)),
      at_(box->width() / 2, box->height() / 2) {
    box_->installEventFilter(this);
    const QObjectList& siblings = box_->parentWidget()->children();
    for (auto it = siblings.begin() + siblings.indexOf(box_) + 1; it != siblings.end(); ++it)
        if ((*it)->isWidgetType())
            (*it)->installEventFilter(this);
    updateFocusPolicy();
}

void MapPointer::refresh(bool keyboardInUse) {
    keyboardInUse_ = keyboardInUse;
    const bool shown = keyboardInUse && box_->hasFocus();
    const bool wasShown = !cross_->isHidden();
    if (shown)
        cross_->pointAt(at_);
    cross_->setVisible(shown);
    if (listener_ && wasShown && !shown)
        listener_(std::nullopt);
}

bool MapPointer::eventFilter(QObject* watched, QEvent* event) {
    if (watched != box_) {
        if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
            updateFocusPolicy();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const int step = key->modifiers() & Qt::ShiftModifier ? 10 : 1;
    switch (key->key()) {
    case Qt::Key_Left:
        move(-step, 0);
        return true;
    case Qt::Key_Right:
        move(step, 0);
        return true;
    case Qt::Key_Up:
        move(0, -step);
        return true;
    case Qt::Key_Down:
        move(0, step);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A held key repeats: one press of Entrée is one click.
        if (!key->isAutoRepeat())
            press();
        return true;
    default:
        return false;
    }
}

void MapPointer::move(int dx, int dy) {
    // Within the part of the box that the viewport shows.
    const QRect area = box_->rect() & QRect(-box_->pos(), box_->parentWidget()->size());
    at_.setX(std::clamp(at_.x() + dx, area.left(), area.right()));
    at_.setY(std::clamp(at_.y() + dy, area.top(), area.bottom()));
    refresh(keyboardInUse_);
    if (listener_ && !cross_->isHidden())
        listener_(at_);
}

void MapPointer::press() {
    const QPoint at = at_;
    box_->press(at);
    box_->release(at);
}

bool MapPointer::coveredByFront() const {
    const QObjectList& siblings = box_->parentWidget()->children();
    const QRect shown = box_->geometry() & box_->parentWidget()->rect();
    for (auto it = siblings.begin() + siblings.indexOf(box_) + 1; it != siblings.end(); ++it) {
        // A loupe magnifies the box in front: it is not a box of its own.
        auto* w = qobject_cast<PictureBox*>(*it);
        if (w && !w->isHidden() && w->geometry().intersects(shown))
            return true;
    }
    return false;
}

void MapPointer::updateFocusPolicy() {
    const bool covered = coveredByFront();
    box_->setFocusPolicy(covered ? Qt::NoFocus : Qt::TabFocus);
    if (!covered || !box_->hasFocus())
        return;
    // The box in front takes over the focus when it can.
    const QObjectList& siblings = box_->parentWidget()->children();
    for (auto it = siblings.rbegin(); *it != box_; ++it)
        if (auto* w = qobject_cast<QWidget*>(*it);
            w && !w->isHidden() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    box_->clearFocus();
}

KeyboardAccess::KeyboardAccess(Controls& controls, QWidget* window)
    : QObject(window), controls_(controls), window_(window), frame_(new FocusFrame(window)) {
    // Qt's scroll bars take no focus by default; clicks still leave the focus where it is.
    for (Ctl bar : {Ctl::HScroll1, Ctl::VScroll1})
        controls_.widget(bar)->setFocusPolicy(Qt::TabFocus);
    pointers_ = {new MapPointer(controls_.picture(Ctl::Picture1)),
                 new MapPointer(controls_.picture(Ctl::Picture2))};
    for (Ctl option : kViewOptions)
        connect(controls_.option(option), &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                followChosenView();
        });
    followChosenView();
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this] { refresh(); });
    // A new attempt starts where the first one did; newtest hides itself with the focus.
    connect(controls_.button(Ctl::newtest), &QAbstractButton::clicked, this,
            [this] { focusFirstStep(); });
    focusFirstStep();
}

void KeyboardAccess::focusFirstStep() {
    controls_.widget(Ctl::Picture1)->setFocus(Qt::OtherFocusReason);
}

void KeyboardAccess::followChosenView() {
    // A click chooses a view without taking the focus (the arrows then pan: ResultViewing), and
    // only the chosen view takes the Tab focus, so Tab and Maj+Tab land on it.
    QRadioButton* chosen = nullptr;
    bool focused = false;
    for (Ctl id : kViewOptions) {
        QRadioButton* option = controls_.option(id);
        option->setFocusPolicy(option->isChecked() ? Qt::TabFocus : Qt::NoFocus);
        if (option->isChecked())
            chosen = option;
        focused = focused || option->hasFocus();
    }
    // The focus on the options follows the choice.
    if (chosen && focused && !chosen->hasFocus())
        chosen->setFocus(Qt::OtherFocusReason);
}

const MapPointer& KeyboardAccess::pointer(Ctl map) const {
    return *pointers_[map == Ctl::Picture1 ? 0 : 1];
}

MapPointer& KeyboardAccess::pointer(Ctl map) {
    return *pointers_[map == Ctl::Picture1 ? 0 : 1];
}

bool KeyboardAccess::eventFilter(QObject* watched, QEvent* event) {
    bool keyboard;
    switch (event->type()) {
    case QEvent::KeyPress:
        keyboard = true;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        keyboard = false;
        break;
    default:
        return false;
    }
    if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != window_)
        return false;
    if (keyboard != keyboardInUse_) {
        keyboardInUse_ = keyboard;
        refresh();
    }
    return false;
}

void KeyboardAccess::refresh() {
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus->window() != window_)
        focus = nullptr;
    frame_->follow(keyboardInUse_ ? focus : nullptr);
    for (MapPointer* p : pointers_)
        p->refresh(keyboardInUse_);
}
