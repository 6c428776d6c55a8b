// The loupe over the maps while they are marked and picked.
#include "window_driver.h"

#include "viewer/loupe.h"
#include "window/keyboard_access.h"
#include "window/notice_line.h"

#include <QLineEdit>
#include <QWheelEvent>

namespace {

enum class Stage {
    ReferenceMarking,
    ReferencePivot,
    ReferenceSecond,
    ZoneMarking,
    ZonePivot,
    ZoneSecond
};

QWidget* client(WindowDriver& d) {
    return d.controls().widget(Ctl::Picture1)->parentWidget();
}

QImage shown(WindowDriver& d) {
    return client(d)->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Wheel notches over a point of the viewport's client area, sent to whatever shows there.
void wheel(WindowDriver& d, QPoint p, int notches) {
    QWidget* target = client(d)->childAt(p);
    ASSERT_NE(target, nullptr);
    const QPointF local = target->mapFrom(client(d), QPointF(p));
    QWheelEvent event(local, target->mapToGlobal(local), {}, {0, 120 * notches}, Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

// A drag with the middle button, from one point of the viewport's client area to another.
void middleDrag(WindowDriver& d, QPoint from, QPoint to) {
    d.pressViewport(from, Qt::MiddleButton);
    QWidget* target = d.viewportTarget(from);
    QTest::mouseMove(target, target->mapFrom(client(d), to));
    d.releaseViewport(to, Qt::MiddleButton);
}

// Brings the window to the step where the next press does what `stage` names, with the
// pivots (when any) picked at x1.
void reach(WindowDriver& d, Stage stage) {
    const QPoint refPivot(100, 100), zonePivot(300, 200);
    if (stage == Stage::ReferenceMarking)
        return;
    d.click(Ctl::suite1);
    if (stage == Stage::ReferencePivot)
        return;
    d.clickViewport(refPivot);
    if (stage == Stage::ReferenceSecond)
        return;
    d.clickViewport({160, 180});
    d.click(Ctl::Command2);
    if (stage == Stage::ZoneMarking)
        return;
    d.click(Ctl::suite2);
    if (stage == Stage::ZonePivot)
        return;
    d.clickViewport(zonePivot);
}

bool operator==(const reg::PickedPoints& a, const reg::PickedPoints& b) {
    return std::tie(a.refX1, a.refY1, a.refX2, a.refY2, a.zoneX1, a.zoneY1, a.zoneX2, a.zoneY2) ==
           std::tie(b.refX1, b.refY1, b.refX2, b.refY2, b.zoneX1, b.zoneY1, b.zoneX2, b.zoneY2);
}

int yellowNear(const QImage& image, QPointF centre, double radius) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (std::abs(std::hypot(x + 0.5 - centre.x(), y + 0.5 - centre.y()) - radius) < 4 &&
                qRed(c) > 200 && qGreen(c) > 170 && qBlue(c) < 90)
                ++count;
        }
    return count;
}

} // namespace

// A press (and a drag) under the loupe at x8, after the middle button has panned it, gives the
// same marks, the same picks and the same steps as on the same pixels at x1: on both maps,
// for marks and for both points of each pair. The pixel aimed at is found from the gestures
// alone: the wheel keeps the pixel under the pointer (at the middle of its 8 x 8 square), the
// drag moves the picture with the pointer; each click lands on an edge of the square.
TEST(MapLoupe, PressUnderTheLoupeActsAsOnThatPixelAtX1) {
    const struct {
        Stage stage;
        QPoint pixel;
        QPoint releasedOn; // the release's pixel: a drag when it differs
        QPoint pan;
        QPoint inSquare; // where in the pixel's square, from the pointer's place in it
    } cases[] = {
        {Stage::ReferenceMarking, {200, 300}, {200, 300}, {40, -24}, {-4, -4}},
        {Stage::ReferenceMarking, {400, 250}, {409, 244}, {-16, 8}, {3, 3}},
        {Stage::ReferencePivot, {515, 379}, {515, 379}, {0, 0}, {3, -4}},
        {Stage::ReferenceSecond, {506, 401}, {506, 401}, {-30, 30}, {-4, 3}},
        {Stage::ZoneMarking, {326, 70}, {330, 77}, {24, 16}, {0, 0}},
        {Stage::ZonePivot, {326, 70}, {326, 70}, {-8, 40}, {3, 3}},
        {Stage::ZoneSecond, {393, 635}, {393, 635}, {16, -40}, {-4, -4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "stage " << int(c.stage) << " pixel " << c.pixel.x() << "," << c.pixel.y());
        WindowDriver plain;
        reach(plain, c.stage);
        plain.pressViewport(c.pixel);
        plain.releaseViewport(c.releasedOn);

        WindowDriver magnified;
        reach(magnified, c.stage);
        wheel(magnified, c.pixel, 3);
        ASSERT_EQ(magnified.window->mapLoupe().zoom(), 8);
        middleDrag(magnified, {360, 340}, QPoint(360, 340) + c.pan);
        const QPoint at = c.pixel + c.pan + c.inSquare;
        magnified.pressViewport(at);
        magnified.releaseViewport(at + (c.releasedOn - c.pixel) * 8);

        EXPECT_EQ(magnified.state().refStep, plain.state().refStep);
        EXPECT_EQ(magnified.state().zoneStep, plain.state().zoneStep);
        EXPECT_TRUE(magnified.state().picks == plain.state().picks);
        EXPECT_EQ(magnified.state().lastX, plain.state().lastX);
        EXPECT_EQ(magnified.state().lastY, plain.state().lastY);
        for (Ctl map : {Ctl::Picture1, Ctl::Picture2})
            EXPECT_EQ(magnified.surface(map).image(), plain.surface(map).image())
                << controlSpec(map).name;
        if (c.stage == Stage::ReferenceMarking || c.stage == Stage::ZoneMarking) {
            // The mark shows through the loupe where it was made.
            EXPECT_EQ(shown(magnified).pixel(at),
                      c.stage == Stage::ZoneMarking ? qRgb(0, 0, 255) : qRgb(255, 0, 0));
        }
        if (c.stage == Stage::ReferencePivot) {
            // So does the pivot's ring, grown with the mark it surrounds.
            const QPointF centre = QPointF(at - c.inSquare) + QPointF(0.5, 0.5);
            EXPECT_GT(yellowNear(shown(magnified), centre, 80), 100);
        }
    }
}

// x1 again when the next map comes to the front, at Effacer and when the computation starts;
// the picking of one map keeps its zoom. The middle button pans instead of marking.
TEST(MapLoupe, ReturnsToX1AtTheNextMapAndAtClear) {
    WindowDriver d;
    const MapLoupe& loupe = d.window->mapLoupe();
    const QImage unmarked = d.surface(Ctl::Picture1).image();
    wheel(d, {300, 300}, 2);
    ASSERT_EQ(loupe.zoom(), 4);
    EXPECT_EQ(d.controls().notice().text(),
              QStringLiteral("Loupe ×4 — le bouton du milieu, glissé, déplace la vue"));
    d.clickViewport({300, 300}, Qt::MiddleButton);
    EXPECT_EQ(d.surface(Ctl::Picture1).image(), unmarked) << "the middle button pans";
    d.click(Ctl::clear);
    EXPECT_EQ(loupe.zoom(), 1);

    d.click(Ctl::suite1);
    wheel(d, {100, 100}, 4);
    EXPECT_EQ(loupe.zoom(), 16);
    d.clickViewport({100, 100});
    EXPECT_EQ(loupe.zoom(), 16) << "the same map";
    d.clickViewport({160, 180});
    EXPECT_EQ(loupe.zoom(), 1) << "the zone comes to the front";
    EXPECT_EQ(d.viewportTarget({50, 50}), d.controls().widget(Ctl::Picture2));

    wheel(d, {300, 200}, 1);
    d.click(Ctl::Command2);
    EXPECT_EQ(loupe.zoom(), 2);
    d.click(Ctl::clear);
    EXPECT_EQ(loupe.zoom(), 1);
    d.click(Ctl::suite2);
    wheel(d, {300, 200}, 1);
    d.clickViewport({300, 200});
    d.clickViewport({340, 170});
    ASSERT_TRUE(d.controls().isShown(Ctl::frame1));
    EXPECT_EQ(loupe.zoom(), 1);
    EXPECT_TRUE(loupe.loupe().isHidden());
    EXPECT_EQ(d.viewportTarget({50, 50}), d.controls().widget(Ctl::Picture3));
}

// From the keyboard: + magnifies about the crosshair, the loupe follows the crosshair when it
// leaves the view, and Entrée marks the pixel it points at, as at x1.
TEST(MapLoupe, KeyboardZoomsAboutTheCrosshairAndFollowsIt) {
    WindowDriver d;
    d.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.window.get()));
    const auto key = [&](Qt::Key k, Qt::KeyboardModifiers mods = {}) {
        QTest::keyClick(d.window->windowHandle(), k, mods);
    };
    QWidget* map = d.controls().widget(Ctl::Picture1);
    // The focus starts on the map; Tab round to it again puts the keyboard in use, which shows
    // the crosshair.
    for (int tries = 0; tries < 40 && (tries == 0 || !map->hasFocus()); ++tries)
        key(Qt::Key_Tab);
    ASSERT_TRUE(map->hasFocus());
    const MapPointer& pointer = d.window->keyboardAccess().pointer(Ctl::Picture1);
    const MapLoupe& loupe = d.window->mapLoupe();
    const QPoint start = pointer.position();
    const QPoint startInView = loupe.loupe().frame().pixelToView(start);
    for (int i = 0; i < 3; ++i)
        key(Qt::Key_Plus);
    ASSERT_EQ(loupe.zoom(), 8);
    EXPECT_EQ(loupe.loupe().frame().viewToBox(startInView), start) << "about the crosshair";

    for (int i = 0; i < 10; ++i)
        key(Qt::Key_Right, Qt::ShiftModifier);
    const QPoint moved = pointer.position();
    ASSERT_EQ(moved, start + QPoint(100, 0));
    const LoupeFrame seen = loupe.loupe().frame();
    EXPECT_TRUE(QRect(QPoint(), seen.size).contains(seen.pixelToView(moved))) << "followed";
    key(Qt::Key_Return);
    EXPECT_EQ(d.surface(Ctl::Picture1).image().pixel(moved), qRgb(255, 0, 0));
    EXPECT_EQ(d.state().lastX, float(moved.x()));
    // Back down about the crosshair: its pixel stays where it shows.
    const QPoint movedInView = loupe.loupe().frame().pixelToView(moved);
    key(Qt::Key_Minus);
    EXPECT_EQ(loupe.zoom(), 4);
    EXPECT_EQ(loupe.loupe().frame().viewToBox(movedInView), moved);
}

// Stepped across any edge of the view at x8, the crosshair's square shows whole: the loupe moves
// with it, just far enough to show it at that edge.
TEST(MapLoupe, TheCrosshairsSquareStaysWholeAtTheEdges) {
    WindowDriver d;
    activate(d);
    QWidget* map = d.controls().widget(Ctl::Picture1);
    for (int tries = 0; tries < 40 && (tries == 0 || !map->hasFocus()); ++tries)
        key(d, Qt::Key_Tab);
    ASSERT_TRUE(map->hasFocus());
    const MapPointer& pointer = d.window->keyboardAccess().pointer(Ctl::Picture1);
    const MapLoupe& loupe = d.window->mapLoupe();
    for (int i = 0; i < 3; ++i)
        key(d, Qt::Key_Plus);
    ASSERT_EQ(loupe.zoom(), 8);
    // From the middle of the view, far enough to cross each of its edges.
    const struct {
        Qt::Key key;
        QPoint step;
        int count;
    } walks[] = {{Qt::Key_Right, {1, 0}, 60},
                 {Qt::Key_Down, {0, 1}, 60},
                 {Qt::Key_Left, {-1, 0}, 120},
                 {Qt::Key_Up, {0, -1}, 120}};
    for (const auto& w : walks) {
        int followed = 0;
        for (int i = 0; i < w.count; ++i) {
            const QPoint from = pointer.position();
            const QPoint offset = loupe.loupe().offset();
            key(d, w.key);
            ASSERT_EQ(pointer.position(), from + w.step);
            const LoupeFrame f = loupe.loupe().frame();
            const QRect square(f.boxToView(QPointF(pointer.position())).toPoint(),
                               QSize(f.zoom, f.zoom));
            const QRect view(QPoint(), f.size);
            SCOPED_TRACE(testing::Message() << "key " << w.key << ", step " << i << ": square at "
                                            << square.x() << "," << square.y());
            EXPECT_TRUE(view.contains(square));
            if (f.offset == offset)
                continue;
            ++followed;
            // Just far enough: the square stands against the edge it crossed.
            EXPECT_TRUE(w.step.x() > 0   ? square.right() == view.right()
                        : w.step.x() < 0 ? square.left() == 0
                        : w.step.y() > 0 ? square.bottom() == view.bottom()
                                         : square.top() == 0);
        }
        EXPECT_GT(followed, 0) << "key " << w.key;
    }
}

// + and - typed in another window of the program (the open dialog's name box) are that
// window's: they reach it and the loupe stays as it is.
TEST(MapLoupe, PlusAndMinusTypedInAnotherWindowStayThere) {
    WindowDriver d;
    wheel(d, {300, 300}, 1);
    ASSERT_EQ(d.window->mapLoupe().zoom(), 2);
    QString typed;
    int zoomMeanwhile = 0;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (name) {
            name->clear();
            QTest::keyClicks(name, QStringLiteral("+-+"));
            typed = name->text();
        }
        zoomMeanwhile = d.window->mapLoupe().zoom();
        dialog->reject();
    });
    d.click(Ctl::Command1);
    EXPECT_EQ(typed, QStringLiteral("+-+"));
    EXPECT_EQ(zoomMeanwhile, 2);
    EXPECT_EQ(d.window->mapLoupe().zoom(), 2);
}
