// One magnified view drawn from its sources, as the loupe draws it at each wheel, arrow or drag
// step: the example's zone (1/24) at x32, and a town plan's (1/452) at x1024, for each view.
#include "registration/canvas_geometry.h"
#include "viewer/magnified_views.h"

#include <benchmark/benchmark.h>

namespace {
void BM_MagnifiedView(benchmark::State& state) {
    const auto view = ResultView(state.range(0));
    const int zoom = int(state.range(1));
    const double scale = zoom == 32 ? 1.0 / 24.07 : 2.0 / 905;
    QImage zone(reg::kMapWidth, reg::kMapHeight, QImage::Format_RGB32);
    zone.fill(0xFF8040C0);
    QImage canvas(reg::kCanvasWidth, reg::kCanvasHeight, QImage::Format_RGB32);
    canvas.fill(0xFFF3DCAC);
    reg::Geometry geometry;
    geometry.zoneScale = scale;
    const reg::ZonePlacement placement{reg::kMapWidth - scale * 326, reg::kMapHeight - scale * 70};
    const ResultSources sources{zone, reg::ZoneStretch::of(placement, geometry, 727, 689), canvas,
                                canvas};
    // The pivots' place in the middle of the view.
    const QPoint origin(363, 344);
    const LoupeFrame frame{QSize(723, 685), origin, zoom,
                           (QPoint(727, 689) - origin) * zoom - QPoint(361, 342)};
    for (auto _ : state)
        benchmark::DoNotOptimize(drawResultView(view, frame, sources));
}
} // namespace

BENCHMARK(BM_MagnifiedView)
    ->ArgNames({"view", "zoom"})
    ->ArgsProduct({{int(ResultView::Zone), int(ResultView::Both), int(ResultView::Map)},
                   {32, 1024}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
