// Opening the window, and the computation run as the user sees it, on the real window (offscreen):
// from the second zone press to the revealed result, 727 yields to the event loop included; then a
// switch to the "50" view and one pan step.

#include "surface/picture_box.h"
#include "window/main_window.h"

#include <QAbstractButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <benchmark/benchmark.h>

namespace {

void press(QWidget* box, QPoint p) {
    QTest::mouseClick(box, Qt::LeftButton, {}, p);
}

// Walks a window to the last zone pick of an attempt, through the example zone.
void reachLastZonePick(MainWindow& w) {
    Controls& c = w.controls();
    if (c.isShown(Ctl::newtest))
        QTest::mouseClick(c.widget(Ctl::newtest), Qt::LeftButton);
    QTest::mouseClick(c.widget(Ctl::suite1), Qt::LeftButton);
    press(c.widget(Ctl::Picture1), {100, 100});
    press(c.widget(Ctl::Picture1), {160, 180});
    if (c.isShown(Ctl::Command2))
        QTest::mouseClick(c.widget(Ctl::Command2), Qt::LeftButton);
    QTest::mouseClick(c.widget(Ctl::suite2), Qt::LeftButton);
    press(c.widget(Ctl::Picture2), {300, 200});
}

// A window showing a result, shared by the view and pan measurements.
MainWindow& resultWindow() {
    static MainWindow* w = [] {
        auto* window = new MainWindow;
        window->show();
        reachLastZonePick(*window);
        press(window->controls().widget(Ctl::Picture2), {340, 170});
        return window;
    }();
    return *w;
}

// From nothing to the first painted window: controls, shipped pictures decoded, first paint.
void BM_OpenWindow(benchmark::State& state) {
    for (auto _ : state) {
        MainWindow w;
        w.show();
        if (!QTest::qWaitForWindowExposed(&w))
            state.SkipWithError("the window was not exposed");
        QCoreApplication::processEvents();
    }
}

void BM_WholeRun(benchmark::State& state) {
    MainWindow w;
    w.show();
    QWidget* zone = w.controls().widget(Ctl::Picture2);
    for (auto _ : state) {
        state.PauseTiming();
        reachLastZonePick(w);
        state.ResumeTiming();
        press(zone, {340, 170});
    }
    if (!w.controls().isShown(Ctl::newtest))
        state.SkipWithError("the result was not revealed");
}

void BM_CompositeView(benchmark::State& state) {
    Controls& c = resultWindow().controls();
    for (auto _ : state) {
        state.PauseTiming();
        c.option(Ctl::Option1)->setChecked(true);
        state.ResumeTiming();
        QTest::mouseClick(c.widget(Ctl::Option3), Qt::LeftButton, {}, QPoint(8, 8));
    }
}

void BM_PanStep(benchmark::State& state) {
    QScrollBar* bar = resultWindow().controls().scrollBar(Ctl::HScroll1);
    bool forward = true;
    for (auto _ : state) {
        bar->triggerAction(forward ? QAbstractSlider::SliderSingleStepAdd
                                   : QAbstractSlider::SliderSingleStepSub);
        forward = !forward;
    }
}

BENCHMARK(BM_OpenWindow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WholeRun)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_CompositeView)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PanStep)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
