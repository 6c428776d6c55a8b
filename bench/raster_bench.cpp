// The rotation raster against OpenCV's nearest-neighbour warpAffine, on one thread, of the same
// map onto the same canvas with the same turn about the same pivot. The entry point of every
// benchmark.

#include "registration/canvas_geometry.h"
#include "registration/rotation_raster.h"
#include "window/application_look.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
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

// The two contenders for one setting, each drawing the whole canvas once per call.
class Contest {
public:
    explicit Contest(const Setting& s) : s_(s) {
        map_.setPicture(randomMap());
        picture_ = randomMap();
        cvMap_ = cv::Mat(picture_.height(), picture_.width(), CV_8UC4,
                         const_cast<uchar*>(picture_.constBits()), size_t(picture_.bytesPerLine()));
        cvCanvas_ = cv::Mat(reg::kCanvasHeight, reg::kCanvasWidth, CV_8UC4);
        // Turn clockwise on the screen about the pivot, then move the pivot to the canvas centre.
        const double r = s.rotation * M_PI / 180.0, c = std::cos(r), n = std::sin(r);
        turn_ = cv::Matx23d(c, -n, reg::kMapWidth - c * s.refX1 + n * s.refY1, //
                            n, c, reg::kMapHeight - n * s.refX1 - c * s.refY1);
        raster(); // first touches of every buffer, outside the measurements
        warpAffine();
    }

    // Seconds of one raster call. The result canvas lets go of the pixels it shares with the
    // work canvas beforehand, as the window's next attempt does, so no call pays for a copy.
    double raster() {
        result_.cls();
        const auto start = Clock::now();
        reg::rotateReference(map_, work_, result_, s_.refX1, s_.refY1, s_.rotation, pixel_, {});
        const auto end = Clock::now();
        benchmark::DoNotOptimize(result_.image().constBits());
        return std::chrono::duration<double>(end - start).count();
    }

    double warpAffine() {
        const auto start = Clock::now();
        cv::warpAffine(cvMap_, cvCanvas_, turn_, cvCanvas_.size(), cv::INTER_NEAREST,
                       cv::BORDER_CONSTANT, cv::Scalar(243, 220, 172, 255));
        const auto end = Clock::now();
        benchmark::DoNotOptimize(cvCanvas_.data);
        return std::chrono::duration<double>(end - start).count();
    }

private:
    using Clock = std::chrono::steady_clock;
    Setting s_;
    Surface map_{reg::kMapWidth, reg::kMapHeight, bgr(255, 255, 255)};
    Surface work_{reg::kCanvasWidth, reg::kCanvasHeight, kBackground, 2};
    Surface result_{reg::kCanvasWidth, reg::kCanvasHeight, kBackground, 2};
    reg::PixelState pixel_;
    QImage picture_;
    cv::Mat cvMap_, cvCanvas_;
    cv::Matx23d turn_;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

constexpr int kPairs = 41;

// The raster and warpAffine in pairs, one right after the other, the order alternating from
// pair to pair, so a change in the machine's load falls on both. Reports the median time of
// each and the median of the per-pair ratios raster / warpAffine.
void BM_RasterVsWarpAffine(benchmark::State& state) {
    cv::setNumThreads(1);
    Contest contest(kSettings[state.range(0)]);
    std::vector<double> raster, warp, ratio;
    for (auto _ : state) {
        for (int pair = 0; pair < kPairs; ++pair) {
            double r, w;
            if (pair % 2) {
                w = contest.warpAffine();
                r = contest.raster();
            } else {
                r = contest.raster();
                w = contest.warpAffine();
            }
            raster.push_back(r);
            warp.push_back(w);
            ratio.push_back(r / w);
            state.SetIterationTime(r);
        }
    }
    state.counters["raster_ms"] = median(raster) * 1e3;
    state.counters["warp_ms"] = median(warp) * 1e3;
    state.counters["pairs"] = double(ratio.size());
    state.counters["ratio"] = median(ratio);
}

BENCHMARK(BM_RasterVsWarpAffine)
    ->DenseRange(0, std::size(kSettings) - 1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Prints the median ratio of every setting, and the largest, under the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (const auto it = run.counters.find("ratio"); it != run.counters.end())
                ratios_.push_back(it->second.value);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        if (ratios_.empty())
            return;
        std::printf("\nraster / warpAffine (one thread), median of %d interleaved pairs per "
                    "setting:",
                    kPairs);
        for (double r : ratios_)
            std::printf(" %.2f", r);
        std::printf("; largest %.2f\n", *std::max_element(ratios_.begin(), ratios_.end()));
    }

private:
    std::vector<double> ratios_;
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
