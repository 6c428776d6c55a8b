#include "window_driver.h"

#include "registration/result_figures.h"
#include "registration/rotation_raster.h"
#include "viewer/loupe.h"
#include "viewer/magnified_views.h"
#include "workflow/picture_size_notice.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <cmath>
#include <numbers>

namespace {

// A colour that names its canvas pixel: red and green the low bytes of x and y, blue their
// high bits.
QRgb coordinateColour(int x, int y) {
    return qRgb(x & 0xFF, y & 0xFF, ((x >> 8) << 4) | (y >> 8));
}
QPoint decode(QRgb c) {
    return {qRed(c) | ((qBlue(c) >> 4) << 8), qGreen(c) | ((qBlue(c) & 0xF) << 8)};
}

class ResultViewingTest : public ::testing::Test {
protected:
    // Every canvas shows its pixels' own coordinates, and so does view "50", shown: the zone,
    // which the views draw from when magnified, is white.
    void paintCoordinates() {
        for (Ctl c : {Ctl::Picture3, Ctl::Picture10}) {
            Surface& s = d.surface(c);
            const Surface::PixelEdit edit = s.editAll();
            for (int y = 0; y < s.height(); ++y)
                for (int x = 0; x < s.width(); ++x)
                    edit.setPixel(x, y, coordinateColour(x, y));
        }
        QImage white(727, 689, QImage::Format_RGB32);
        white.fill(Qt::white);
        d.surface(Ctl::Picture2).setPicture(white);
        QTest::mouseClick(d.controls().widget(Ctl::Option3), Qt::LeftButton, {}, QPoint(8, 8));
    }

    ResultViewing& result() { return d.window->resultViewing(); }
    QWidget* client() { return result().viewportClient(); }
    QImage shown() { return client()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    QString notice() { return static_cast<QLabel*>(d.controls().widget(Ctl::notice))->text(); }

    // One notch of the wheel over a point of the viewport's client area, sent where a user's
    // turn goes: to the box under the pointer.
    void wheel(QPoint p, int notches) {
        QWidget* target = client()->childAt(p);
        ASSERT_NE(target, nullptr);
        const QPointF local = target->mapFrom(client(), QPointF(p));
        QWheelEvent event(local, target->mapToGlobal(local), {}, {0, 120 * notches}, Qt::NoButton,
                          {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    }

    void key(Qt::Key k, Qt::KeyboardModifiers mods = {}) {
        d.window->activateWindow();
        QTest::keyClick(d.window->windowHandle(), k, mods);
    }

    WindowDriver d;
};

} // namespace

// Each wheel step keeps the canvas pixel under the pointer; the loupe shows each canvas pixel
// as a square of zoom x zoom screen pixels; back at x1 the view is the one before any zoom.
TEST_F(ResultViewingTest, WheelZoomsAboutThePointerWithSquarePixels) {
    d.reachResult();
    paintCoordinates();
    const QImage before = shown();
    const struct {
        QPoint at;
        int notches;
        int zoom;
    } steps[] = {
        {{100, 50}, 1, 2},   {{600, 400}, 1, 4}, {{3, 680}, 2, 16},   {{722, 0}, -1, 8},
        {{361, 342}, 9, 16}, {{40, 600}, -2, 4}, {{500, 100}, -5, 1},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << "x" << s.zoom << " at " << s.at.x() << "," << s.at.y());
        const QPoint under = decode(shown().pixel(s.at));
        wheel(s.at, s.notches);
        EXPECT_EQ(result().zoom(), s.zoom);
        const QImage after = shown();
        EXPECT_EQ(decode(after.pixel(s.at)), under);
        EXPECT_EQ(result().canvasPixelAt(s.at), under);
        // Along a row and a column, each canvas pixel fills z consecutive screen pixels.
        for (int axis = 0; axis < 2; ++axis) {
            const int length = axis == 0 ? after.width() : after.height();
            int run = 0;
            for (int i = 0; i + 1 < length; ++i) {
                const QPoint a = decode(axis == 0 ? after.pixel(i, 300) : after.pixel(300, i));
                const QPoint b =
                    decode(axis == 0 ? after.pixel(i + 1, 300) : after.pixel(300, i + 1));
                const int step = axis == 0 ? b.x() - a.x() : b.y() - a.y();
                ++run;
                ASSERT_TRUE(step == 0 || step == 1) << i;
                if (step == 1) {
                    ASSERT_LE(run, s.zoom) << i;
                    run = 0;
                }
            }
        }
        for (int x = 0; x < after.width(); x += s.zoom) // no smoothing between pixels
            ASSERT_EQ(after.pixel(x, 200), coordinateColour(decode(after.pixel(x, 200)).x(),
                                                            decode(after.pixel(x, 200)).y()));
    }

    // Zooming in and out at one place returns to the very same view.
    wheel({200, 300}, 3);
    wheel({200, 300}, -3);
    const QImage reframed = shown();
    wheel({250, 120}, 1);
    wheel({250, 120}, -1);
    EXPECT_EQ(shown(), reframed);
    d.controls().scrollBar(Ctl::HScroll1)->setValue(363);
    d.controls().scrollBar(Ctl::VScroll1)->setValue(344);
    wheel({200, 300}, 2);
    wheel({200, 300}, -2);
    EXPECT_EQ(shown(), before);
}

// The three views, the scroll bars and a new attempt all keep the loupe in step.
TEST_F(ResultViewingTest, LoupeFollowsViewsPansAndNewAttempt) {
    d.reachResult();
    paintCoordinates();
    wheel({300, 300}, 2);
    ASSERT_EQ(result().zoom(), 4);
    const QPoint under = decode(shown().pixel(300, 300));

    QTest::mouseClick(d.controls().widget(Ctl::Option5), Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_EQ(result().zoom(), 4);
    EXPECT_EQ(decode(shown().pixel(300, 300)), under); // the reference canvas, same place

    // A scroll-bar arrow and an arrow key move what is seen by 36 and 34 screen pixels, as at
    // x1.
    const QImage atStart = shown();
    d.controls().scrollBar(Ctl::HScroll1)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(shown().pixel(300, 300), atStart.pixel(336, 300));
    // Arrows on the option just clicked would move to another view; elsewhere they pan.
    d.controls().widget(Ctl::Option5)->clearFocus();
    key(Qt::Key_Down);
    EXPECT_EQ(shown().pixel(300, 300), atStart.pixel(336, 334));
    key(Qt::Key_Left);
    key(Qt::Key_Up);
    EXPECT_EQ(decode(shown().pixel(300, 300)), under);

    key(Qt::Key_Plus);
    EXPECT_EQ(result().zoom(), 8);
    key(Qt::Key_Minus);
    key(Qt::Key_Minus);
    EXPECT_EQ(result().zoom(), 2);
    EXPECT_TRUE(notice().startsWith(QStringLiteral("Loupe ×2 — zone agrandie ×2,00")));

    d.click(Ctl::newtest);
    EXPECT_EQ(result().zoom(), 1);
    EXPECT_TRUE(client()->findChild<QWidget*>(QStringLiteral("loupe"))->isHidden());
    // Before a result, the wheel and the keys do nothing of the kind.
    wheel({300, 300}, 1);
    key(Qt::Key_Plus);
    EXPECT_EQ(result().zoom(), 1);
}

// One pan step moves what is seen by the same screen pixels at x1 and x16: an arrow (key or
// scroll-bar arrow) by the bar's small step, a track click by its large step at x1 and by a
// view less an arrow when magnified. Checked on the picture, from the view before the step.
TEST_F(ResultViewingTest, PanStepIsTheSameShareAtEveryZoom) {
    d.reachResult();
    paintCoordinates();
    QScrollBar* h = d.controls().scrollBar(Ctl::HScroll1);
    QScrollBar* v = d.controls().scrollBar(Ctl::VScroll1);
    const auto bar = [](QScrollBar* b, QAbstractSlider::SliderAction a) {
        return [b, a] { b->triggerAction(a); };
    };
    const auto press = [this](Qt::Key k) {
        return [this, k] {
            d.controls().widget(Ctl::newtest)->setFocus(); // not on a view option
            key(k);
        };
    };
    using A = QAbstractSlider;
    const struct {
        int zoom;
        const char* what;
        std::function<void()> step;
        QPoint moves; // screen pixels, towards the canvases' right and bottom
    } steps[] = {
        {1, "key right", press(Qt::Key_Right), {36, 0}},
        {1, "bar arrow right", bar(h, A::SliderSingleStepAdd), {36, 0}},
        {1, "key down", press(Qt::Key_Down), {0, 34}},
        {1, "track below", bar(v, A::SliderPageStepAdd), {0, 137}},
        {1, "track left", bar(h, A::SliderPageStepSub), {-145, 0}},
        {16, "key right", press(Qt::Key_Right), {36, 0}},
        {16, "key up", press(Qt::Key_Up), {0, -34}},
        {16, "bar arrow up", bar(v, A::SliderSingleStepSub), {0, -34}},
        {16, "bar arrow left", bar(h, A::SliderSingleStepSub), {-36, 0}},
        {16, "track right", bar(h, A::SliderPageStepAdd), {723 - 36, 0}},
        {16, "track above", bar(v, A::SliderPageStepSub), {0, 34 - 685}},
    };
    const auto firstShown = [this] { return result().canvasPixelAt({0, 0}); };
    const auto lastShown = [this] { return result().canvasPixelAt({722, 684}); };
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << "x" << s.zoom << " " << s.what);
        if (result().zoom() != s.zoom)
            wheel({364, 345}, 4);
        ASSERT_EQ(result().zoom(), s.zoom);
        const LoupeFrame before = result().loupe().frame();
        const int values[] = {h->value(), v->value()};
        s.step();
        for (QPoint p : {QPoint(0, 0), QPoint(300, 200), QPoint(722, 684)}) {
            EXPECT_EQ(decode(shown().pixel(p)), before.viewToBox(p + s.moves))
                << p.x() << "," << p.y();
            EXPECT_EQ(result().canvasPixelAt(p), before.viewToBox(p + s.moves));
        }
        if (s.zoom == 1) { // the bars' own steps
            EXPECT_EQ(h->value() - values[0], s.moves.x());
            EXPECT_EQ(v->value() - values[1], s.moves.y());
        }
        EXPECT_EQ(d.scrollState().prevHValue, h->value());
        EXPECT_EQ(d.scrollState().prevVValue, v->value());
    }
    // The ends reach the canvas pixels the ends reach at x1, magnified or not.
    for (int zoom : {16, 1}) {
        SCOPED_TRACE(testing::Message() << "ends at x" << zoom);
        if (result().zoom() != zoom)
            wheel({364, 345}, -4);
        h->triggerAction(A::SliderToMinimum);
        v->triggerAction(A::SliderToMinimum);
        EXPECT_EQ(firstShown(), QPoint(0, 0));
        h->triggerAction(A::SliderToMaximum);
        v->triggerAction(A::SliderToMaximum);
        EXPECT_EQ(lastShown(), QPoint(727 + 722, 689 + 684));
    }
}

// Dragging the view with the left button pans it, at x1 and magnified: the place under the
// pointer stays under it.
TEST_F(ResultViewingTest, DraggingTheViewPansIt) {
    d.reachResult();
    paintCoordinates();
    const struct {
        int notches;
        QPoint from, to;
    } drags[] = {{0, {400, 300}, {350, 280}},
                 {0, {100, 100}, {160, 90}},
                 {2, {400, 300}, {350, 280}},
                 {4, {300, 300}, {330, 360}}};
    for (const auto& g : drags) {
        SCOPED_TRACE(testing::Message() << "x" << (1 << g.notches));
        result().reset();
        wheel({364, 345}, g.notches);
        const QPoint grabbed = decode(shown().pixel(g.from));
        d.pressViewport(g.from);
        QWidget* target = d.viewportTarget(g.from);
        QTest::mouseMove(target, target->mapFrom(client(), g.to));
        d.releaseViewport(g.to);
        EXPECT_EQ(decode(shown().pixel(g.to)), grabbed);
        EXPECT_EQ(d.scrollState().prevHValue, d.controls().scrollBar(Ctl::HScroll1)->value());
    }
}

// + and - with the pointer away from the view zoom about the pivots' place on the screen,
// wherever it is: the zone stays in sight.
TEST_F(ResultViewingTest, PlusKeepsThePivotInSight) {
    d.reachResult();
    const QPoint pivot(727, 689), seenAt(650, 620);
    d.controls().scrollBar(Ctl::HScroll1)->setValue(pivot.x() - seenAt.x());
    d.controls().scrollBar(Ctl::VScroll1)->setValue(pivot.y() - seenAt.y());
    QCursor::setPos(d.window->mapToGlobal(QPoint(1000, 720))); // beside the view
    d.controls().widget(Ctl::newtest)->setFocus();
    const QImage before = shown();
    for (int zoom : {2, 4, 8, 16}) {
        key(Qt::Key_Plus);
        ASSERT_EQ(result().zoom(), zoom);
        EXPECT_EQ(result().canvasPixelAt(seenAt), pivot) << "x" << zoom;
    }
    for (int zoom : {8, 4, 2, 1}) {
        key(Qt::Key_Minus);
        ASSERT_EQ(result().zoom(), zoom);
        EXPECT_EQ(result().canvasPixelAt(seenAt), pivot) << "x" << zoom;
    }
    EXPECT_EQ(shown(), before); // - undoes +, down to the pixel
}

// The deepest zoom goes down to the zone's own pixels: x32 for the example's 1/24, x512 and
// x1024 for town plans. There the three views are drawn from the pictures, Ctrl+C copies them
// as shown, an arrow pans by the same share as at x1, the bars' ends reach the canvas's ends,
// and the way back leads to the very same views at x1.
TEST_F(ResultViewingTest, DeepestZoomReachesTheZonesPixels) {
    const QPoint annecy(515, 379);
    const struct {
        QPoint refSecond, zonePivot, zoneSecond;
        int deepest;
    } attempts[] = {
        {{506, 401}, {326, 70}, {393, 635}, 32},
        {{517, 379}, {20, 30}, {700, 627}, 512},
        {{516, 379}, {20, 30}, {700, 627}, 1024},
    };
    for (const auto& a : attempts) {
        SCOPED_TRACE(testing::Message() << "x" << a.deepest);
        WindowDriver w;
        w.reachResult(annecy, a.refSecond, a.zonePivot, a.zoneSecond);
        ResultViewing& r = w.window->resultViewing();
        QWidget* view = r.viewportClient();
        const auto grab = [view] {
            return view->grab().toImage().convertToFormat(QImage::Format_RGB32);
        };
        const auto choose = [&w](Ctl option) {
            QTest::mouseClick(w.controls().widget(option), Qt::LeftButton, {}, QPoint(8, 8));
        };
        QImage atOne[3];
        const Ctl options[] = {Ctl::Option1, Ctl::Option3, Ctl::Option5};
        for (int i : {2, 1, 0}) {
            choose(options[i]);
            atOne[i] = grab();
        }
        const QPoint pivotSeen = r.loupe().frame().pixelToView({727, 689});
        r.zoomAt(pivotSeen, 20);
        ASSERT_EQ(r.zoom(), a.deepest);
        EXPECT_EQ(r.deepestZoom(), a.deepest);
        EXPECT_TRUE(w.controls()
                        .label(Ctl::notice)
                        ->text()
                        .startsWith(QStringLiteral("Loupe ×%1 — ").arg(a.deepest)));
        EXPECT_EQ(r.canvasPixelAt(pivotSeen), QPoint(727, 689));

        const LoupeFrame frame = r.loupe().frame();
        const ResultSources sources{
            w.surface(Ctl::Picture2).image(),
            reg::ZoneStretch::of(w.window->registrationState().placement,
                                 w.window->registrationState().geometry, 727, 689),
            w.surface(Ctl::Picture3).image(), w.surface(Ctl::Picture10).image()};
        const ResultView drawn[] = {ResultView::Zone, ResultView::Both, ResultView::Map};
        for (int i : {0, 1, 2}) {
            choose(options[i]);
            EXPECT_EQ(grab(), drawResultView(drawn[i], frame, sources)) << i;
        }
        // Where the zone shows, its own pixels show, several screen pixels each at x512.
        choose(Ctl::Option1);
        const std::optional<QPoint> zonePixel = viewToZone(frame, sources.stretch, pivotSeen);
        ASSERT_TRUE(zonePixel.has_value());
        EXPECT_EQ(grab().pixel(pivotSeen), sources.zone.pixel(*zonePixel));

        w.controls().widget(Ctl::newtest)->setFocus(); // not on a view option
        QTest::keyClick(w.window->windowHandle(), Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
                  grab());
        const QImage before = grab();
        QTest::keyClick(w.window->windowHandle(), Qt::Key_Right);
        EXPECT_EQ(grab().copy(0, 0, 687, 685), before.copy(36, 0, 687, 685));

        QScrollBar* h = w.controls().scrollBar(Ctl::HScroll1);
        QScrollBar* v = w.controls().scrollBar(Ctl::VScroll1);
        h->triggerAction(QAbstractSlider::SliderToMaximum);
        v->triggerAction(QAbstractSlider::SliderToMaximum);
        EXPECT_EQ(r.canvasPixelAt({722, 684}), QPoint(727 + 722, 689 + 684)); // as at x1
        h->triggerAction(QAbstractSlider::SliderToMinimum);
        v->triggerAction(QAbstractSlider::SliderToMinimum);
        EXPECT_EQ(r.canvasPixelAt({0, 0}), QPoint(0, 0));

        r.zoomAt(pivotSeen, -20);
        ASSERT_EQ(r.zoom(), 1);
        h->setValue(363);
        v->setValue(344);
        for (int i : {2, 1, 0}) {
            choose(options[i]);
            EXPECT_EQ(grab(), atOne[i]) << i;
        }
    }
}

TEST_F(ResultViewingTest, CopyTakesTheViewAsShownAndSaveTheWholeCanvas) {
    d.reachResult();
    wheel({400, 300}, 2);
    key(Qt::Key_C, Qt::ControlModifier);
    const QImage copied =
        QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(copied.size(), QSize(723, 685));
    EXPECT_EQ(copied, shown());
    EXPECT_TRUE(notice().startsWith(QStringLiteral("Vue copiée dans le presse-papiers")));

    QTest::mouseClick(d.controls().widget(Ctl::Option3), Qt::LeftButton, {}, QPoint(8, 8));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("correspondance.png"));
    // Answered once it is up: the key press reaches the window after pending timers.
    QTimer poll;
    bool answered = false;
    poll.callOnTimeout([&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll.stop();
        answered = true;
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(dialog->selectedFiles().value(0).section(QLatin1Char('/'), -1),
                  QStringLiteral("correspondance.png"));
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();
    });
    poll.start(10);
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(answered);
    const QImage saved(path);
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), QSize(1454, 1378));
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), d.surface(Ctl::Picture7).image());
    EXPECT_EQ(notice(), QStringLiteral("Image enregistrée : correspondance.png (1454 × 1378 "
                                       "pixels), placée en Lambert-93 par ses fichiers .pgw, "
                                       ".png.aux.xml et .prj."));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{"correspondance.pgw", "correspondance.png", "correspondance.png.aux.xml",
                           "correspondance.prj"}));
}

// Places where no file can be written, even by root: the failure is said and nothing is left.
TEST_F(ResultViewingTest, SaveThatCannotWriteSaysSoAndLeavesNothing) {
    d.reachResult();
    QTemporaryDir dir;
    QFile plain(dir.filePath(QStringLiteral("fichier")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    for (const QString& path : {QStringLiteral("/proc/correspondance.png"),
                                dir.filePath(QStringLiteral("fichier/correspondance.png")),
                                dir.filePath(QStringLiteral("absent/correspondance.png"))}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(result().saveCanvas(path));
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_TRUE(notice().startsWith(QStringLiteral("L'image n'a pas pu être enregistrée")));
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"fichier"});
    EXPECT_TRUE(QDir(QStringLiteral("/proc")).entryList({"*.png"}).isEmpty());
}

// The pivot's ring is yellow and the second point's light blue, on both maps: the pixels the
// rings add over a box, near each pick, told apart by colour.
TEST_F(ResultViewingTest, PivotRingsAreYellowAndSecondRingsLightBlue) {
    struct Added {
        int yellow = 0;
        int lightBlue = 0;
    };
    const auto addedNear = [&](Ctl box, QPoint pick) {
        const QImage shown =
            d.controls().picture(box)->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage& under = d.surface(box).image();
        Added added;
        for (int y = pick.y() - 24; y <= pick.y() + 24; ++y)
            for (int x = pick.x() - 24; x <= pick.x() + 24; ++x) {
                if (!shown.rect().contains(x, y) || shown.pixel(x, y) == under.pixel(x, y))
                    continue;
                const QRgb c = shown.pixel(x, y);
                added.yellow += qRed(c) > 200 && qGreen(c) > 170 && qBlue(c) < 90;
                added.lightBlue += qRed(c) < 90 && qGreen(c) > 170 && qBlue(c) > 200;
            }
        return added;
    };
    d.click(Ctl::suite1);
    d.clickViewport({100, 100});
    d.clickViewport({160, 180});
    const Added refPivot = addedNear(Ctl::Picture1, {100, 100});
    const Added refSecond = addedNear(Ctl::Picture1, {160, 180});
    d.click(Ctl::Command2);
    d.click(Ctl::suite2);
    d.clickViewport({300, 200});
    const Added zonePivot = addedNear(Ctl::Picture2, {300, 200});

    for (const Added& pivot : {refPivot, zonePivot}) {
        EXPECT_GT(pivot.yellow, 20);
        EXPECT_EQ(pivot.lightBlue, 0);
    }
    EXPECT_GT(refSecond.lightBlue, 20);
    EXPECT_EQ(refSecond.yellow, 0);
}

// Rings mark the picks over the maps but never reach a picture: the turned reference map is
// the one computed from the untouched shipped map.
TEST_F(ResultViewingTest, RingsMarkThePicksWithoutTouchingAPicture) {
    const QImage shipped = d.surface(Ctl::Picture1).image().copy();
    PickMarkers& markers = d.window->pickMarkers();
    d.click(Ctl::suite1);
    d.clickViewport({100, 100});
    ASSERT_EQ(markers.referenceRings()->rings().size(), 1u);
    const QImage withRing =
        d.controls().picture(Ctl::Picture1)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_NE(withRing.pixel(110, 100), shipped.pixel(110, 100)); // the ring, 10 pixels out
    EXPECT_EQ(withRing.pixel(300, 300), shipped.pixel(300, 300));
    EXPECT_EQ(d.surface(Ctl::Picture1).image(), shipped);

    d.clickViewport({160, 180});
    EXPECT_EQ(markers.referenceRings()->rings().size(), 2u);
    d.click(Ctl::Command2);
    d.click(Ctl::suite2);
    EXPECT_EQ(notice(),
              QStringLiteral("Cliquez d'abord sur le point de la zone qui correspond à la "
                             "ville pivot, puis sur celui de la seconde ville."));
    d.clickViewport({300, 200});
    EXPECT_EQ(markers.zoneRings()->rings().size(), 1u);
    EXPECT_EQ(notice(),
              QStringLiteral("Cliquez maintenant sur le point de la zone qui correspond à "
                             "la seconde ville."));
    d.clickViewport({340, 170});
    EXPECT_TRUE(markers.referenceRings()->rings().empty());
    EXPECT_TRUE(markers.zoneRings()->rings().empty());

    Surface map(727, 689, d.surface(Ctl::Picture1).background());
    map.setPicture(d.surface(Ctl::Picture1).picture());
    Surface work(1454, 1378, d.surface(Ctl::Picture4).background(), 2);
    Surface turned(1454, 1378, d.surface(Ctl::Picture10).background());
    reg::PixelState pixel;
    ASSERT_TRUE(reg::rotateReference(map, work, turned, 100, 100,
                                     d.window->registrationState().geometry.rotation, pixel,
                                     [](int) { return true; }));
    EXPECT_EQ(d.surface(Ctl::Picture10).image(), turned.image());
}

// The figures on the notice line at the reveal, with the ground size for the shipped map, and
// the gestures when the line has room for them.
TEST(ResultViewing, RevealTellsTheFiguresAndTheGestures) {
    const struct {
        const char* what;
        QPoint refPivot, refSecond, zonePivot, zoneSecond;
        const char* expected;
    } cases[] = {
        {"Annecy and Chambéry",
         {515, 379},
         {506, 401},
         {326, 70},
         {393, 635},
         "Zone réduite à 1/24 (± 3 %), tournée de 29° (± 2°) à gauche, 1 pixel ≈ 72 m (± 3 m) — "
         "molette : loupe, Ctrl+C : copier, Ctrl+S : enregistrer"},
        {"worked example, too long for the gestures",
         {100, 100},
         {160, 180},
         {300, 200},
         {340, 170},
         "Zone agrandie ×2,00 (± 2 %), tournée de 90° (± 1°) à gauche, 1 pixel ≈ 3,44 km "
         "(± 0,07 km)"},
    };
    for (const auto& c : cases) {
        WindowDriver d;
        d.reachResult(c.refPivot, c.refSecond, c.zonePivot, c.zoneSecond);
        EXPECT_EQ(d.controls().label(Ctl::notice)->text().toStdString(), c.expected) << c.what;
    }
}

// The ground size holds for the shipped map's scale: it is told over a loaded file with the
// shipped map's very pixels, and not over one that differs from it by a single pixel.
TEST(GroundSize, ToldOnlyOverTheShippedMapsPixels) {
    QTemporaryDir dir;
    QImage copy =
        QImage(QStringLiteral(":/assets/reference_map.jpg")).convertToFormat(QImage::Format_RGB32);
    const QString same = dir.filePath(QStringLiteral("copie.png"));
    ASSERT_TRUE(copy.save(same, "PNG"));
    copy.setPixel(400, 300, qRgb(1, 2, 3));
    const QString touched = dir.filePath(QStringLiteral("retouche.png"));
    ASSERT_TRUE(copy.save(touched, "PNG"));
    const struct {
        QString file; // empty: the shipped map as the program opens with it
        bool told;
    } cases[] = {{{}, true}, {same, true}, {touched, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        WindowDriver fresh;
        if (!c.file.isEmpty()) {
            WindowDriver::answerNextDialog(c.file);
            fresh.click(Ctl::Command1);
        }
        fresh.reachResult();
        const QString line = fresh.controls().label(Ctl::notice)->text();
        EXPECT_EQ(line.contains(QStringLiteral("1 pixel ≈")), c.told) << line.toStdString();
    }
}

// Every new line fits the notice line: the figures lines of picks over the whole range of
// lengths and directions a map allows, at x1 and x16, and the other messages.
TEST_F(ResultViewingTest, NoticesFitTheLine) {
    auto* line = static_cast<QLabel*>(d.controls().widget(Ctl::notice));
    auto fits = [&](const QString& text) {
        return line->fontMetrics().horizontalAdvance(text) <= line->contentsRect().width();
    };
    const int lengths[] = {1, 2, 3, 5, 8, 12, 24, 50, 99, 101, 300, 700, 990};
    const double directions[] = {0, 1, 7, 45, 90, 91, 135, 179, 180, 181, 225, 270, 333};
    auto pair = [](int length, double degrees) {
        const double radians = degrees * std::numbers::pi / 180.0;
        return QPoint(int(std::lround(length * std::cos(radians))),
                      int(std::lround(length * std::sin(radians))));
    };
    int tooLong = 0;
    QString example;
    for (int refLength : lengths)
        for (int zoneLength : lengths)
            for (double refDirection : directions)
                for (double zoneDirection : directions) {
                    const QPoint r = pair(refLength, refDirection);
                    const QPoint z = pair(zoneLength, zoneDirection);
                    reg::PickedPoints picks{0, 0, num::i16(r.x()), num::i16(r.y()),
                                            0, 0, num::i16(z.x()), num::i16(z.y())};
                    const reg::PickedPoints picked = picks;
                    reg::Geometry g;
                    reg::scaleStep(picks, g);
                    reg::rotationStep(picks, g);
                    for (int zoom : {1, 16}) {
                        const QString text = ResultViewing::stateLine(picked, g, true, zoom, fits);
                        if (!fits(text) && tooLong++ == 0)
                            example = text;
                    }
                }
    EXPECT_EQ(tooLong, 0) << example.toStdString();

    const QString lines[] = {
        pictureSizeNotice({10000, 10000}),
        pictureSizeNotice({1, 1}),
        pictureSizeNotice({10000, 1}),
        QStringLiteral("Cliquez d'abord sur le point de la zone qui correspond à la ville pivot, "
                       "puis sur celui de la seconde ville."),
        QStringLiteral("L'image n'a pas pu être enregistrée : l'ancien fichier « zone.prj » n'a "
                       "pas pu être remplacé. Choisissez un autre dossier."),
    };
    for (const QString& text : lines)
        EXPECT_TRUE(fits(text)) << text.toStdString();
}
