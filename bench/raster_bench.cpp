// The rotation raster against OpenCV's nearest-neighbour warpAffine of the same map onto the
// same canvas with the same turn about the same pivot. The entry point of every benchmark.

#include "registration/canvas_geometry.h"
#include "registration/rotation_raster.h"
#include "window/application_look.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdio>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

struct Setting {
    num::i16 refX1, refY1;
    double rotation;
};
constexpr Setting kSettings[] = {
    {100, 100, -90.0000025}, {363, 344, 33.3}, {700, 20, -147.0}, {5, 680, 181.0}, {0, 0, 0.0}};

constexpr BgrColour kBackground = 0x00F3DCAC;

QImage randomMap() {
    QImage map(reg::kMapWidth, reg::kMapHeight, QImage::Format_RGB32);
    std::mt19937 random(1);
    for (int y = 0; y < map.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(map.scanLine(y));
        for (int x = 0; x < map.width(); ++x)
            row[x] = 0xFF000000u | (random() & 0xFFFFFFu);
    }
    return map;
}

void BM_RotationRaster(benchmark::State& state) {
    const Setting& s = kSettings[state.range(0)];
    Surface map(reg::kMapWidth, reg::kMapHeight, bgr(255, 255, 255));
    map.setPicture(randomMap());
    Surface work(reg::kCanvasWidth, reg::kCanvasHeight, kBackground, 2);
    Surface result(reg::kCanvasWidth, reg::kCanvasHeight, kBackground, 2);
    reg::PixelState pixel;
    for (auto _ : state) {
        reg::rotateReference(map, work, result, s.refX1, s.refY1, s.rotation, pixel, {});
        benchmark::DoNotOptimize(result.image().constBits());
    }
}

void BM_WarpAffineNearest(benchmark::State& state) {
    const Setting& s = kSettings[state.range(0)];
    const QImage picture = randomMap();
    const cv::Mat map(picture.height(), picture.width(), CV_8UC4,
                      const_cast<uchar*>(picture.constBits()), size_t(picture.bytesPerLine()));
    cv::Mat canvas(reg::kCanvasHeight, reg::kCanvasWidth, CV_8UC4);
    // Turn clockwise on the screen about the pivot, then move the pivot to the canvas centre.
    const double r = s.rotation * M_PI / 180.0, c = std::cos(r), n = std::sin(r);
    const cv::Matx23d turn(c, -n, reg::kMapWidth - c * s.refX1 + n * s.refY1, //
                           n, c, reg::kMapHeight - n * s.refX1 - c * s.refY1);
    const cv::Scalar background(243, 220, 172, 255);
    for (auto _ : state) {
        cv::warpAffine(map, canvas, turn, canvas.size(), cv::INTER_NEAREST, cv::BORDER_CONSTANT,
                       background);
        benchmark::DoNotOptimize(canvas.data);
    }
}

// Medians of several repetitions: the machine may be shared, so single runs are noisy.
BENCHMARK(BM_RotationRaster)
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_WarpAffineNearest)
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

// Sums the median real time per run of each family over its settings, then prints the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median")
                continue;
            const double seconds = run.real_accumulated_time / double(run.iterations);
            const bool raster = run.benchmark_name().rfind("BM_RotationRaster", 0) == 0;
            totals_[raster ? 0 : 1] += seconds;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        if (totals_[0] > 0 && totals_[1] > 0)
            std::printf("\nmedian per run, summed over %zu settings: raster %.3f ms, "
                        "warpAffine %.3f ms; ratio raster / warpAffine = %.2f\n",
                        std::size(kSettings), totals_[0] * 1e3, totals_[1] * 1e3,
                        totals_[0] / totals_[1]);
    }

private:
    double totals_[2] = {0, 0};
};

} // namespace

int main(int argc, char** argv) {
    // The run measurements drive the real window without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setUpApplication(app);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
