// The coordinates under the pointer on the notice line: over the reference map, over each result
// view at any loupe zoom, at the keyboard crosshair, and what is said with the user's own map.

#include "generator_data.h"
#include "window_driver.h"

#include "geography/shipped_map.h"
#include "window/notice_line.h"

#include <QTemporaryDir>
#include <QWheelEvent>
#include <cmath>

namespace {

class CoordinatesTest : public ::testing::Test {
protected:
    // The words on the line now (empty when it is hidden).
    QString notice() { return d.controls().notice().text(); }
    QWidget* client() { return d.window->resultViewing().viewportClient(); }

    // The pointer moves to a point of the viewport's client area, over whatever shows there.
    void moveTo(QPoint p) {
        QWidget* target = client()->childAt(p);
        ASSERT_NE(target, nullptr);
        const QPointF local = target->mapFrom(client(), QPointF(p));
        QMouseEvent move(QEvent::MouseMove, local, target->mapToGlobal(local), Qt::NoButton,
                         Qt::NoButton, {});
        QApplication::sendEvent(target, &move);
        under_ = target;
    }
    void leave() {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(under_, &event);
    }
    void wheel(QPoint p, int notches) {
        QWidget* target = client()->childAt(p);
        const QPointF local = target->mapFrom(client(), QPointF(p));
        QWheelEvent event(local, target->mapToGlobal(local), {}, {0, 120 * notches}, Qt::NoButton,
                          {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    }
    // The viewport point that shows canvas pixel `canvas` at the current zoom.
    QPoint showing(QPoint canvas) {
        for (int y = 0; y < client()->height(); ++y)
            for (int x = 0; x < client()->width(); ++x)
                if (d.window->resultViewing().canvasPixelAt({x, y}) == canvas)
                    return {x, y};
        ADD_FAILURE() << "canvas pixel not shown";
        return {};
    }

    WindowDriver d;
    QWidget* under_ = nullptr;
};

QPoint nearest(double x, double y) {
    return {int(std::lround(x)), int(std::lround(y))};
}

// Degrees of latitude and longitude (scaled to the ground) between a reading and a place.
double degreesApart(const QString& reading, const Place& place) {
    QString text = reading;
    text.replace(QLatin1Char(','), QLatin1Char('.')).remove(QStringLiteral("°"));
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 4)
        return 99;
    const double lat = parts[0].toDouble(), lon = parts[2].toDouble();
    return std::hypot(lat - place.lat, (lon - place.lon) * std::cos(place.lat * M_PI / 180.0));
}

Place zonePlace(const char* name) {
    for (const Place& p : places("zone_places.tsv"))
        if (p.name == QString::fromUtf8(name))
            return p;
    return {};
}

} // namespace

// Over the map in its first step the line reads the place under the pointer, and gives its
// message back when the pointer leaves; a press leaves the line to what the program answers.
TEST_F(CoordinatesTest, OverTheReferenceMap) {
    d.controls().notice().say(QStringLiteral("Un message"));
    moveTo({515, 379});
    EXPECT_EQ(notice(), QStringLiteral("45,90° N  6,13° E"));
    moveTo({51, 209});
    EXPECT_EQ(notice(), QStringLiteral("48,38° N  4,48° O")); // Brest's pixel
    leave();
    EXPECT_EQ(notice(), QStringLiteral("Un message"));

    moveTo({515, 379});
    d.click(Ctl::suite1);
    d.clickViewport({515, 379});
    EXPECT_FALSE(notice().contains(QStringLiteral("° N"))) << notice().toStdString();
}

// The keyboard crosshair reads as the pointer does, and its reading goes with it.
TEST_F(CoordinatesTest, AtTheKeyboardCrosshair) {
    QWidget* map = d.controls().widget(Ctl::Picture1);
    d.window->activateWindow();
    map->setFocus(Qt::TabFocusReason);
    QTest::keyClick(map, Qt::Key_Right);
    const QPoint at = d.window->keyboardAccess().pointer(Ctl::Picture1).position();
    EXPECT_EQ(notice(), geo::frenchCoordinates(geo::ShippedMap::instance().pixelToLonLat(at)));
    QTest::keyClick(map, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(notice(), geo::frenchCoordinates(
                            geo::ShippedMap::instance().pixelToLonLat(at + QPoint(0, 10))));
}

// With the example registered through Annecy and Chambéry, the pointer on the canvas pixel of each
// of the three towns of the zone, in each view and at x1 and x4, reads the town's place within
// 0.025° of latitude (2.8 km): the canvas pixel is a map pixel (1.7 km), the reading has two
// decimals and the two picks are whole pixels. Off the views the figures come back.
TEST_F(CoordinatesTest, OverTheResultViews) {
    const auto t = towns();
    const Town& a = t.at(QStringLiteral("Annecy"));
    const Town& c = t.at(QStringLiteral("Chambéry"));
    d.reachResult(nearest(a.refX, a.refY), nearest(c.refX, c.refY), nearest(a.zoneX, a.zoneY),
                  nearest(c.zoneX, c.zoneY));
    const QString figures = notice();
    const reg::PickedPoints& p = d.state().picks;
    const double scale = d.window->registrationState().geometry.zoneScale;
    for (Ctl option : {Ctl::Option1, Ctl::Option5}) {
        QTest::mouseClick(d.controls().widget(option), Qt::LeftButton, {}, QPoint(8, 8));
        for (int notches : {0, 2}) {
            for (const char* name : {"Annecy", "Chambéry", "Aix-les-Bains"}) {
                SCOPED_TRACE(testing::Message() << name << " x" << (1 << notches));
                const Town& town = t.at(QString::fromUtf8(name));
                const QPoint onCanvas = nearest(727 + scale * (town.zoneX - p.zoneX1),
                                                689 + scale * (town.zoneY - p.zoneY1));
                if (notches)
                    wheel(showing(onCanvas), notches);
                moveTo(showing(onCanvas));
                EXPECT_LT(degreesApart(notice(), zonePlace(name)), 0.025) << notice().toStdString();
                if (notches)
                    wheel(showing(onCanvas), -notches);
            }
        }
    }
    leave();
    EXPECT_TRUE(notice().startsWith(figures.left(12)));
}

// An own reference map of the shipped map's size and nearly its pixels: no place is known, the
// line gives the map pixel over the map, and nothing beyond it.
TEST_F(CoordinatesTest, OwnReferenceMapGivesOnlyItsPixel) {
    QTemporaryDir dir;
    WindowDriver::answerNextDialog(nearlyTheShippedMap(dir.path(), {0, 0}));
    d.click(Ctl::Command1);
    moveTo({312, 455});
    EXPECT_EQ(notice(), QStringLiteral("pixel 312, 455"));

    d.reachResult({5, 5}, {60, 60});
    moveTo(showing({727, 689}));
    EXPECT_EQ(notice(), QStringLiteral("pixel 5, 5"));
    // 200 pixels from the pivot in the map's corner, one way or another, is off the map.
    int off = 0;
    for (QPoint step : {QPoint(200, 0), QPoint(-200, 0), QPoint(0, 200), QPoint(0, -200)}) {
        moveTo(showing(QPoint(727, 689) + step));
        EXPECT_FALSE(notice().contains(QStringLiteral("° N")));
        off += !notice().startsWith(QStringLiteral("pixel"));
    }
    EXPECT_GE(off, 1);
}

// With an own map, over each result view turned by an odd angle, the line gives the map pixel
// nearest the point under the pointer (the canvas pixel's corner taken back to the map): its
// position rounded, and nothing once that pixel is off the map, with pivots by opposite corners
// of the map. The turned map's dots, drawn by a two-pixel pen, stand half a pixel up and left of
// the zone's on the "100" canvas.
TEST_F(CoordinatesTest, OwnMapPixelOverATurnedViewIsTheRoundedPosition) {
    QTemporaryDir dir;
    WindowDriver::answerNextDialog(nearlyTheShippedMap(dir.path(), {0, 0}));
    d.click(Ctl::Command1);
    const QPoint zonePivot(300, 200), zoneSecond(350, 150);
    d.reachResult({3, 4}, {60, 40}, zonePivot, zoneSecond);
    int rounded = 0, off = 0; // positions whose rounding differs from truncation; off the map
    for (const QPoint pivot : {QPoint(3, 4), QPoint(720, 682)}) {
        if (pivot != QPoint(3, 4)) {
            d.click(Ctl::newtest);
            d.click(Ctl::suite1);
            d.clickViewport(pivot);
            d.clickViewport(pivot - QPoint(57, 36));
            d.click(Ctl::suite2);
            d.clickViewport(zonePivot);
            d.clickViewport(zoneSecond);
        }
        const double turn = d.window->registrationState().geometry.rotation * M_PI / 180.0;
        ASSERT_GT(std::abs(std::sin(2 * turn)), 0.3) << "a turn away from the axes";
        for (const auto& [option, canvas] :
             {std::pair{Ctl::Option1, Ctl::Picture3}, std::pair{Ctl::Option3, Ctl::Picture7},
              std::pair{Ctl::Option5, Ctl::Picture10}}) {
            QTest::mouseClick(d.controls().widget(option), Qt::LeftButton, {}, QPoint(8, 8));
            ASSERT_TRUE(d.controls().isShown(canvas));
            const double shift = canvas == Ctl::Picture10 ? 0.5 : 0.0;
            for (int dy = -9; dy <= 9; dy += 3)
                for (int dx = -9; dx <= 9; dx += 3) {
                    const QPoint pixel(727 + dx, 689 + dy);
                    const double x = pixel.x() - (727 - shift), y = pixel.y() - (689 - shift);
                    const QPointF at(pivot.x() + x * std::cos(turn) + y * std::sin(turn),
                                     pivot.y() - x * std::sin(turn) + y * std::cos(turn));
                    const QPoint nearest(int(std::lround(at.x())), int(std::lround(at.y())));
                    const bool onMap = QRect(0, 0, 727, 689).contains(nearest);
                    rounded += nearest != QPoint(int(at.x()), int(at.y()));
                    off += !onMap;
                    moveTo(d.controls().widget(canvas)->mapTo(client(), pixel));
                    SCOPED_TRACE(testing::Message()
                                 << controlSpec(canvas).name << " pixel " << pixel.x() << ","
                                 << pixel.y() << ": map " << at.x() << "," << at.y());
                    if (onMap)
                        EXPECT_EQ(notice(),
                                  QStringLiteral("pixel %1, %2").arg(nearest.x()).arg(nearest.y()));
                    else
                        EXPECT_FALSE(notice().startsWith(QStringLiteral("pixel")));
                }
        }
    }
    EXPECT_GT(rounded, 40);
    EXPECT_GT(off, 40);
}
