// Input that must do what it says and nothing more: a held key, a wheel turned over a control,
// a crosshair after the focus has gone.
#include "window_driver.h"

#include "viewer/result_viewing.h"
#include "window/keyboard_access.h"
#include "window/notice_line.h"

#include <QWheelEvent>

// Holding Entrée down on a map sends the press again and again: it is still one click, so the
// pivot is picked and the second city still waits, with no word of a second press on the pivot.
TEST(StrayInput, HeldEntreePicksOnce) {
    WindowDriver d;
    activate(d);
    tabTo(d, Ctl::suite1);
    key(d, Qt::Key_Space);
    ASSERT_EQ(d.state().refStep, Step::AwaitingPivot);
    tabTo(d, Ctl::Picture1);
    QWidget* map = d.controls().widget(Ctl::Picture1);
    for (bool repeated : {false, true, true, true}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, {}, QStringLiteral("\r"), repeated);
        QApplication::sendEvent(map, &press);
    }
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, {}, QStringLiteral("\r"));
    QApplication::sendEvent(map, &release);
    EXPECT_EQ(d.state().refStep, Step::AwaitingSecond);
    EXPECT_FALSE(d.controls().notice().text().contains(QStringLiteral("déjà")))
        << d.controls().notice().text().toStdString();
}

// The wheel magnifies the views only when it is turned over them: over a button, a view option
// or a scroll bar the loupe stays as it is.
TEST(StrayInput, WheelOverAControlDoesNotZoom) {
    WindowDriver d;
    d.reachResult();
    for (Ctl c : {Ctl::newtest, Ctl::Option3, Ctl::Option5, Ctl::HScroll1, Ctl::VScroll1}) {
        QWidget* w = d.controls().widget(c);
        ASSERT_TRUE(w->isVisible()) << controlSpec(c).name;
        const QPointF at(w->width() / 2.0, w->height() / 2.0);
        QWheelEvent turn(at, w->mapToGlobal(at), {}, {0, 120}, Qt::NoButton, {}, Qt::NoScrollPhase,
                         false);
        QApplication::sendEvent(w, &turn);
        EXPECT_EQ(d.window->resultViewing().zoom(), 1) << controlSpec(c).name;
    }
}

// The keyboard's crosshair belongs to the focused map: tabbing on to a button takes it away.
TEST(StrayInput, CrosshairLeavesWithTheFocus) {
    WindowDriver d;
    activate(d);
    tabTo(d, Ctl::Picture1);
    key(d, Qt::Key_Right);
    QWidget* cross = d.controls().widget(Ctl::Picture1)->findChild<Crosshair*>();
    ASSERT_NE(cross, nullptr);
    EXPECT_TRUE(cross->isVisible());
    key(d, Qt::Key_Tab);
    EXPECT_FALSE(d.controls().widget(Ctl::Picture1)->hasFocus());
    EXPECT_FALSE(cross->isVisible());
}
