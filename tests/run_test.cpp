#include "window_driver.h"

#include "registration/rotation_raster.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <functional>

namespace {
constexpr BgrColour kRed = bgr(255, 0, 0);
constexpr BgrColour kBlue = bgr(0, 0, 255);

// The worked example: reference pair (100, 100) -> (160, 180), zone pair (300, 200) -> (340,
// 170); the second points land on canvas point (807, 629).
constexpr QPoint kRefPivot{100, 100}, kRefSecond{160, 180};
constexpr QPoint kZonePivot{300, 200}, kZoneSecond{340, 170};

struct Snapshot {
    bool pbShown = false, patienceShown = false, busyPointer = false;
    int progress = -1;
};

// Calls `seen` whenever `widget` is painted.
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget* widget, std::function<void()> seen) : seen_(std::move(seen)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            seen_();
        return false;
    }

private:
    std::function<void()> seen_;
};

class RunTest : public ::testing::Test {
protected:
    // Marks the second points, picks both pairs through the example zone and stops before
    // the last zone press.
    void reachLastZonePick(bool firstPass = true) {
        d.clickViewport(kRefSecond); // red mark on the second city
        d.click(Ctl::suite1);
        d.clickViewport(kRefPivot);
        d.clickViewport(kRefSecond);
        if (firstPass)
            d.click(Ctl::Command2);
        d.clickViewport(kZoneSecond); // blue mark on the second zone point
        d.click(Ctl::suite2);
        d.clickViewport(kZonePivot);
    }

    void expectCanvasesAt(float left, float top) {
        for (Ctl c : {Ctl::Picture3, Ctl::Picture10, Ctl::Picture7}) {
            EXPECT_EQ(d.controls().picture(c)->left(), left) << controlSpec(c).name;
            EXPECT_EQ(d.controls().picture(c)->top(), top) << controlSpec(c).name;
            EXPECT_EQ(d.controls().widget(c)->pos(), QPoint(int(left), int(top)));
        }
    }

    // What the window shows at its first yield, taken from inside the run.
    Snapshot lastPickWatchingTheRun() {
        Snapshot seen;
        QTimer::singleShot(0, [&] {
            seen.pbShown = d.controls().isShown(Ctl::pb);
            seen.patienceShown = d.controls().isShown(Ctl::patience);
            seen.busyPointer = QApplication::overrideCursor() &&
                               QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            seen.progress = d.controls().progress()->value();
        });
        d.clickViewport(kZoneSecond);
        return seen;
    }

    WindowDriver d;
};
} // namespace

TEST_F(RunTest, FirstAttemptRegistersAndReveals) {
    reachLastZonePick();
    Snapshot during;
    const auto changes = d.trace([&] { during = lastPickWatchingTheRun(); });
    EXPECT_EQ(changes, names({"-notice", "-Label6", "-Text4", "+pb", "+patience", "-pb",
                              "-patience", "-Picture10", "+Picture3", "+newtest", "+frame1",
                              "-Text1", "+VScroll1", "+HScroll1", "+notice"}));
    EXPECT_TRUE(during.pbShown && during.patienceShown && during.busyPointer);
    EXPECT_EQ(during.progress, 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(d.controls().progress()->value(), 100);

    const RegistrationState& r = d.window->registrationState();
    EXPECT_NEAR(r.geometry.rotation, -90.0, 5e-5);
    EXPECT_DOUBLE_EQ(r.placement.zoneLeft, 127.0);
    EXPECT_DOUBLE_EQ(r.placement.zoneTop, 289.0);
    // Both second points, marked red and blue, land on the same canvas point.
    EXPECT_EQ(d.surface(Ctl::Picture10).point(807, 629), kRed);
    EXPECT_EQ(d.surface(Ctl::Picture3).point(807, 629), kBlue);

    // Centred on the pivots, with the bars' ranges and steps.
    expectCanvasesAt(-363, -344);
    QScrollBar* h = d.controls().scrollBar(Ctl::HScroll1);
    QScrollBar* v = d.controls().scrollBar(Ctl::VScroll1);
    EXPECT_EQ(std::make_tuple(h->maximum(), h->value(), h->singleStep(), h->pageStep()),
              std::make_tuple(727, 363, 36, 145));
    EXPECT_EQ(std::make_tuple(v->maximum(), v->value(), v->singleStep(), v->pageStep()),
              std::make_tuple(689, 344, 34, 137));
    EXPECT_TRUE(d.controls().option(Ctl::Option1)->isChecked());

    // A press on the zone after the run changes nothing.
    d.state().picks.zoneX1 = 300;
    d.clickViewport({10, 10});
    EXPECT_EQ(d.state().zoneStep, Step::Picked);
}

// The turned map is drawn while the zone and the busy display are painted: it is still exactly
// the raster of the picks, over what the work canvas held, and leaves the same pixel state.
TEST_F(RunTest, TheTurnedMapIsTheRasterOfThePicks) {
    reachLastZonePick();
    const Surface& work = d.surface(Ctl::Picture4);
    Surface expected(work.width(), work.height(), work.background(), work.drawWidth());
    expected.paintPicture(work.image().copy(), 0.0f, 0.0f);
    Surface expectedShown(work.width(), work.height(), work.background());
    reg::PixelState state = d.window->registrationState().pixel;
    d.clickViewport(kZoneSecond);
    ASSERT_TRUE(d.controls().isShown(Ctl::newtest));

    const RegistrationState& r = d.window->registrationState();
    ASSERT_TRUE(reg::rotateReference(d.surface(Ctl::Picture1), expected, expectedShown,
                                     d.state().picks.refX1, d.state().picks.refY1,
                                     r.geometry.rotation, state, {}));
    EXPECT_TRUE(work.image() == expected.image());
    EXPECT_TRUE(d.surface(Ctl::Picture10).image() == expected.image());
    EXPECT_EQ(std::make_tuple(r.pixel.pixelColor, r.pixel.pixelDist, r.pixel.pixelAngle,
                              r.pixel.targetAngle, r.pixel.pixelSlope),
              std::make_tuple(state.pixelColor, state.pixelDist, state.pixelAngle,
                              state.targetAngle, state.pixelSlope));
}

TEST_F(RunTest, ViewsShowOneCanvasAndTheCompositeIsTheAnd) {
    reachLastZonePick();
    d.clickViewport(kZoneSecond);
    const auto shownBoxes = [&] {
        std::vector<QString> out;
        for (Ctl c : {Ctl::Picture1, Ctl::Picture2, Ctl::Picture3, Ctl::Picture4, Ctl::Picture7,
                      Ctl::Picture10})
            if (d.controls().isShown(c))
                out.push_back(QString::fromLatin1(controlSpec(c).name));
        return out;
    };
    const auto select = [&](Ctl option) {
        QTest::mouseClick(d.controls().widget(option), Qt::LeftButton, {}, QPoint(8, 8));
    };

    EXPECT_EQ(d.trace([&] { select(Ctl::Option3); }),
              names({"-Picture1", "-Picture2", "-Picture3", "-Picture4", "-Picture7", "-Picture10",
                     "+Picture7"}));
    const QImage composite = d.surface(Ctl::Picture7).image().copy();
    const QImage zone = d.surface(Ctl::Picture3).image();
    const QImage reference = d.surface(Ctl::Picture10).image();
    for (QPoint p : {QPoint(0, 0), QPoint(727, 689), QPoint(807, 629), QPoint(400, 900),
                     QPoint(1453, 1377), QPoint(1000, 300)})
        EXPECT_EQ(composite.pixel(p), zone.pixel(p) & reference.pixel(p)) << p.x() << "," << p.y();

    select(Ctl::Option5);
    EXPECT_EQ(shownBoxes(), names({"Picture10"}));
    select(Ctl::Option3);
    EXPECT_EQ(d.surface(Ctl::Picture7).image(), composite); // rebuilt the same
    EXPECT_EQ(shownBoxes(), names({"Picture7"}));
    select(Ctl::Option1);
    EXPECT_EQ(shownBoxes(), names({"Picture3"}));
}

TEST_F(RunTest, ScrollBarsPanTheThreeCanvasesTogether) {
    reachLastZonePick();
    d.clickViewport(kZoneSecond);
    QScrollBar* h = d.controls().scrollBar(Ctl::HScroll1);
    QScrollBar* v = d.controls().scrollBar(Ctl::VScroll1);

    h->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    v->triggerAction(QAbstractSlider::SliderPageStepSub);
    expectCanvasesAt(-399, -207);

    // Dragging the thumb: the canvases follow each move, and the final change moves nothing.
    h->setSliderDown(true);
    h->setSliderPosition(500);
    expectCanvasesAt(-500, -207);
    h->setSliderPosition(727);
    expectCanvasesAt(-727, -207);
    h->setSliderDown(false);
    expectCanvasesAt(-727, -207);
    EXPECT_EQ(d.scrollState().prevHValue, 727);

    QTest::mouseClick(d.controls().widget(Ctl::Option5), Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_EQ(d.controls().widget(Ctl::Picture10)->pos(), QPoint(-727, -207));
}

TEST_F(RunTest, NewAttemptKeepsPicturesAndRecentresTheNextResult) {
    const QImage referencePicture = d.surface(Ctl::Picture1).image().copy();
    const QImage zonePicture = d.surface(Ctl::Picture2).image().copy();
    reachLastZonePick();
    d.clickViewport(kZoneSecond);
    QTest::mouseClick(d.controls().widget(Ctl::Option5), Qt::LeftButton, {}, QPoint(8, 8));

    EXPECT_EQ(d.trace([&] { d.click(Ctl::newtest); }),
              names({"-notice",   "-HScroll1", "-VScroll1",  "-Picture1", "-Picture2", "+Picture3",
                     "-Picture4", "-Picture7", "-Picture10", "-newtest",  "-frame1",   "-Picture4",
                     "-Picture3", "-Picture2", "-Picture7",  "-Text4",    "+Text1",    "+Label6",
                     "+clear",    "+suite1",   "+Picture1"}));
    EXPECT_TRUE(d.controls().option(Ctl::Option1)->isChecked());
    EXPECT_EQ(d.state().refStep, Step::Marking);
    EXPECT_EQ(d.state().zoneStep, Step::Marking);
    expectCanvasesAt(0, 0);
    EXPECT_EQ(d.controls().scrollBar(Ctl::HScroll1)->value(), 363); // the bars keep their values
    EXPECT_EQ(d.surface(Ctl::Picture1).image(), referencePicture);  // marks erased, maps kept
    EXPECT_EQ(d.surface(Ctl::Picture2).image(), zonePicture);
    EXPECT_EQ(d.surface(Ctl::Picture10).point(807, 629), bgr(172, 220, 243));
    for (Ctl c : {Ctl::Command1, Ctl::Text5, Ctl::chargezone, Ctl::Command2})
        EXPECT_FALSE(d.controls().isShown(c)) << controlSpec(c).name;

    // Second pass, bars left at 363 / 344: no change event, the realignment does the move.
    reachLastZonePick(false);
    d.clickViewport(kZoneSecond);
    expectCanvasesAt(-363, -344);
    EXPECT_EQ(d.surface(Ctl::Picture10).point(807, 629), kRed);

    // Third pass after panning elsewhere: the change events do the move.
    d.controls().scrollBar(Ctl::HScroll1)->setValue(20);
    d.controls().scrollBar(Ctl::VScroll1)->setValue(600);
    d.click(Ctl::newtest);
    reachLastZonePick(false);
    d.clickViewport(kZoneSecond);
    expectCanvasesAt(-363, -344);
    EXPECT_TRUE(d.controls().isShown(Ctl::Picture3));
}

TEST_F(RunTest, SecondPointOnThePivotIsRefusedWithAnExplanation) {
    d.click(Ctl::suite1);
    d.clickViewport(kRefPivot);
    d.clickViewport(kRefPivot);
    EXPECT_EQ(d.state().refStep, Step::AwaitingSecond);
    EXPECT_TRUE(d.controls().isShown(Ctl::notice));
    EXPECT_TRUE(d.controls().isShown(Ctl::Text3));
    EXPECT_TRUE(static_cast<QLabel*>(d.controls().widget(Ctl::notice))->text().contains("pivot"));
    d.clickViewport(kRefSecond);
    EXPECT_EQ(d.state().refStep, Step::Picked);
    EXPECT_FALSE(d.controls().isShown(Ctl::notice));

    d.click(Ctl::Command2);
    d.click(Ctl::suite2);
    d.clickViewport(kZonePivot);
    d.clickViewport(kZonePivot);
    EXPECT_EQ(d.state().zoneStep, Step::AwaitingSecond);
    EXPECT_TRUE(d.controls().isShown(Ctl::notice));
    EXPECT_TRUE(d.controls().isShown(Ctl::Text4));
    EXPECT_FALSE(d.controls().isShown(Ctl::pb));
    d.clickViewport(kZoneSecond);
    EXPECT_TRUE(d.controls().isShown(Ctl::newtest));
}

TEST_F(RunTest, AFailingRunLeavesNoBusyStateAndReturnsToZonePairPicking) {
    reachLastZonePick();
    d.state().picks.refX2 = d.state().picks.refX1; // a reference pair with no length
    d.state().picks.refY2 = d.state().picks.refY1;
    const QImage blankZoneCanvas = d.surface(Ctl::Picture3).image().copy();
    d.clickViewport(kZoneSecond);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(d.state().zoneStep, Step::AwaitingPivot);
    for (Ctl c : {Ctl::Text4, Ctl::Label6, Ctl::notice, Ctl::Picture2})
        EXPECT_TRUE(d.controls().isShown(c)) << controlSpec(c).name;
    for (Ctl c : {Ctl::pb, Ctl::patience, Ctl::Picture3, Ctl::newtest, Ctl::frame1, Ctl::HScroll1})
        EXPECT_FALSE(d.controls().isShown(c)) << controlSpec(c).name;
    EXPECT_EQ(d.surface(Ctl::Picture3).image(), blankZoneCanvas);
}

TEST_F(RunTest, InputDuringTheRunChangesNothing) {
    reachLastZonePick();
    QTimer::singleShot(0, [&] {
        d.pressViewport({500, 500});
        d.releaseViewport({520, 520});
        QTest::keyClick(d.window.get(), Qt::Key_Space);
    });
    const QImage zone = d.surface(Ctl::Picture2).image().copy();
    d.clickViewport(kZoneSecond);
    EXPECT_EQ(d.surface(Ctl::Picture2).image(), zone);
    EXPECT_EQ(d.state().picks.zoneX2, kZoneSecond.x());
    EXPECT_TRUE(d.controls().isShown(Ctl::newtest));
}

// The bar is painted while the map turns, each time further on. A machine slow enough to need
// it is made by a pause at every column's yield.
TEST_F(RunTest, TheProgressBarIsPaintedAsTheRunAdvances) {
    reachLastZonePick();
    QProgressBar* bar = d.controls().progress();
    std::vector<int> painted;
    PaintWatch watch(bar, [&] { painted.push_back(bar->value()); });
    QTimer slow;
    slow.callOnTimeout([] { QThread::usleep(300); });
    slow.start(0);
    d.clickViewport(kZoneSecond);
    slow.stop();
    ASSERT_TRUE(d.controls().isShown(Ctl::frame1));

    std::vector<int> during;
    for (int value : painted)
        if (value > bar->minimum() && value < bar->maximum())
            during.push_back(value);
    ASSERT_GE(during.size(), 5u);
    EXPECT_TRUE(std::is_sorted(during.begin(), during.end()));
    EXPECT_LT(during.front(), bar->maximum() / 2);
    EXPECT_GT(during.back(), bar->maximum() / 2);
}

TEST_F(RunTest, ClosingTheWindowStopsTheRun) {
    reachLastZonePick();
    QTimer::singleShot(0, [&] { d.window->close(); });
    d.clickViewport(kZoneSecond);
    EXPECT_FALSE(d.window->computing());
    EXPECT_TRUE(d.window->isHidden());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(d.controls().isShown(Ctl::newtest));
    EXPECT_EQ(d.surface(Ctl::Picture10).point(807, 629), bgr(172, 220, 243)); // nothing copied
}

// Both pairs picked without marks, then the "50" view: the three result canvases are filled.
void registerPairs(WindowDriver& d, QPoint refPivot, QPoint refSecond, QPoint zonePivot,
                   QPoint zoneSecond, bool firstPass) {
    d.click(Ctl::suite1);
    d.clickViewport(refPivot);
    d.clickViewport(refSecond);
    if (firstPass)
        d.click(Ctl::Command2);
    d.click(Ctl::suite2);
    d.clickViewport(zonePivot);
    d.clickViewport(zoneSecond);
    QTest::mouseClick(d.controls().widget(Ctl::Option3), Qt::LeftButton, {}, QPoint(8, 8));
}

TEST(NewAttempt, LeavesNothingOfTheFirstResultInTheNext) {
    constexpr QPoint refPivot{400, 300}, refSecond{380, 420};
    constexpr QPoint zonePivot{250, 260}, zoneSecond{330, 300};
    WindowDriver twice;
    registerPairs(twice, kRefPivot, kRefSecond, kZonePivot, kZoneSecond, true);
    twice.click(Ctl::newtest);
    registerPairs(twice, refPivot, refSecond, zonePivot, zoneSecond, false);

    WindowDriver once;
    registerPairs(once, refPivot, refSecond, zonePivot, zoneSecond, true);

    for (Ctl c : {Ctl::Picture3, Ctl::Picture10, Ctl::Picture7})
        EXPECT_EQ(twice.surface(c).image(), once.surface(c).image()) << controlSpec(c).name;
}

// While the user picks, the window readies the canvases in its spare time. A result reached
// with nothing readied, with the work cut short by the last press, or with all of it done, is
// the same, and no readying goes on while the run yields.
TEST(ReadiedAhead, TheResultIsTheSameWhateverWasReadied) {
    enum class Pause { None, Short, UntilIdle };
    std::vector<QImage> first;
    for (Pause pause : {Pause::None, Pause::Short, Pause::UntilIdle}) {
        SCOPED_TRACE(int(pause));
        WindowDriver d;
        d.clickViewport(kRefSecond);
        d.click(Ctl::suite1);
        d.clickViewport(kRefPivot);
        d.clickViewport(kRefSecond);
        d.click(Ctl::Command2);
        d.click(Ctl::suite2);
        d.clickViewport(kZonePivot);
        SpareTime& spare = d.window->spareTime();
        if (pause == Pause::Short) {
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
            EXPECT_FALSE(spare.idle());
        } else if (pause == Pause::UntilIdle) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return spare.idle(); }, 10000));
        }
        bool idleInTheRun = false;
        QTimer::singleShot(0, [&] { idleInTheRun = spare.idle(); }); // at the run's first yield
        d.clickViewport(kZoneSecond);
        EXPECT_TRUE(idleInTheRun);
        QTest::mouseClick(d.controls().widget(Ctl::Option3), Qt::LeftButton, {}, QPoint(8, 8));
        std::vector<QImage> canvases;
        for (Ctl c : {Ctl::Picture3, Ctl::Picture10, Ctl::Picture7})
            canvases.push_back(d.surface(c).image());
        if (first.empty())
            first = canvases;
        else
            EXPECT_TRUE(canvases == first);
    }
}

// The "50" view's picture is computed ahead while the user looks at the first view. Whatever
// was computed, and whatever changed since, the view shows the AND of the canvases as they are.
TEST(CompositeAhead, TheFiftyViewIsTheAndOfTheCanvasesAsTheyAreThen) {
    enum class Before { Nothing, Part, All, AllThenZoneDrawnOn, AllThenNextAttempt };
    for (Before before : {Before::Nothing, Before::Part, Before::All, Before::AllThenZoneDrawnOn,
                          Before::AllThenNextAttempt}) {
        SCOPED_TRACE(int(before));
        WindowDriver d;
        d.reachResult();
        SpareTime& spare = d.window->spareTime();
        if (before == Before::Part) {
            spare.holdOff(0); // no waiting for the result to reach a screen
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
            EXPECT_FALSE(spare.idle());
        } else if (before != Before::Nothing) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return spare.idle(); }, 10000));
        }
        if (before == Before::AllThenZoneDrawnOn)
            d.surface(Ctl::Picture3).pset(800, 600, bgr(0, 255, 0));
        if (before == Before::AllThenNextAttempt) {
            d.click(Ctl::newtest);
            registerPairs(d, {400, 300}, {380, 420}, {250, 260}, {330, 300}, false);
        } else {
            QTest::mouseClick(d.controls().widget(Ctl::Option3), Qt::LeftButton, {}, QPoint(8, 8));
        }
        ASSERT_TRUE(d.controls().isShown(Ctl::Picture7));
        QImage expected = d.surface(Ctl::Picture10).image().copy();
        const QImage& zone = d.surface(Ctl::Picture3).image();
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x)
                expected.setPixel(x, y, expected.pixel(x, y) & zone.pixel(x, y));
        EXPECT_TRUE(d.surface(Ctl::Picture7).image() == expected);
    }
}

// Spare time waits while the screen takes what the window has just drawn, then goes on.
TEST(SpareTime, HoldsOffThenRunsTheJobs) {
    SpareTime spare(nullptr);
    int steps = 0;
    spare.holdOff(60);
    spare.add([&] { return ++steps == 3; });
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30)
        QCoreApplication::processEvents();
    EXPECT_EQ(steps, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return spare.idle(); }, 5000));
    EXPECT_EQ(steps, 3);
}

// A hold-off asked while jobs are under way pauses them, and a job added meanwhile waits with
// them; once it ends they go on where they were.
TEST(SpareTime, AHoldOffPausesWorkUnderWay) {
    SpareTime spare(nullptr);
    int first = 0, second = 0;
    spare.add([&] { return ++first == 5; });
    for (int i = 0; i < 100 && first == 0; ++i)
        QCoreApplication::processEvents();
    ASSERT_GE(first, 1);
    ASSERT_LT(first, 5);
    const int before = first;
    spare.holdOff(3600 * 1000); // ends only when asked to below
    spare.add([&] { return ++second == 2; });
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(first, before);
    EXPECT_EQ(second, 0);
    spare.holdOff(0);
    for (int i = 0; i < 100 && !spare.idle(); ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(spare.idle());
    EXPECT_EQ(first, 5);
    EXPECT_EQ(second, 2);
}

// A step that drops the jobs, its own included, is not run again, whatever it answers; a job it
// adds after dropping them runs next.
TEST(SpareTime, AStepThatEmptiesTheQueueRunsOnce) {
    for (const bool addsOne : {false, true}) {
        SCOPED_TRACE(addsOne ? "adds a job" : "adds nothing");
        SpareTime spare(nullptr);
        int dropping = 0, dropped = 0, added = 0;
        spare.add([&] {
            ++dropping;
            spare.clear();
            if (addsOne)
                spare.add([&] { return ++added == 1; });
            return false;
        });
        spare.add([&] { return ++dropped == 1; });
        for (int i = 0; i < 50 && !spare.idle(); ++i)
            QCoreApplication::processEvents();
        EXPECT_TRUE(spare.idle());
        EXPECT_EQ(dropping, 1);
        EXPECT_EQ(dropped, 0);
        EXPECT_EQ(added, addsOne ? 1 : 0);
    }
}
