#include "registration/computation_run.h"

#include "registration/canvas_geometry.h"
#include "viewer/viewer.h"
#include "window/busy_pointer.h"
#include "window/controls.h"
#include "window/notice_line.h"
#include "workflow/workflow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QProgressBar>
#include <QWindow>
#include <array>
#include <atomic>
#include <exception>
#include <optional>
#include <thread>

namespace {

const QString kRunFailed = QStringLiteral(
    "Le calcul n'a pas pu aboutir avec ces points : choisissez de nouveau les deux points de la "
    "zone.");
// The bar takes every column's value, but each repaint of it is a synchronous paint and flush
// of the window: it is repainted at most once per frame, at 60 frames a second.
class PacedBar {
public:
    explicit PacedBar(QProgressBar* bar) : bar_(bar) {
        bar_->setUpdatesEnabled(false);
        sincePaint_.start(); // the bar has just been painted with the run's first value
    }
    ~PacedBar() { bar_->setUpdatesEnabled(true); }
    PacedBar(const PacedBar&) = delete;
    PacedBar& operator=(const PacedBar&) = delete;

    void setValue(int value) {
        bar_->setValue(value);
        if (sincePaint_.nsecsElapsed() < kFrameNs)
            return;
        bar_->setUpdatesEnabled(true);
        bar_->repaint();
        bar_->setUpdatesEnabled(false);
        sincePaint_.start();
    }

private:
    static constexpr qint64 kFrameNs = 1'000'000'000 / 60;
    QProgressBar* bar_;
    QElapsedTimer sincePaint_;
};

// The turned map drawn on a thread of its own from the moment the picks are known, while this
// thread paints the zone and the busy display; the yields, one per column, follow it. It draws
// only on the work canvas, which nothing else touches until it has ended, and reads only the
// reference map, which does not change during a run.
class TurnAhead {
public:
    TurnAhead(const Surface& map, Surface& workCanvas, num::i16 refX1, num::i16 refY1,
              double rotation, const reg::PixelState& state)
        : edit_(workCanvas.editAll()), state_(state),
          thread_([this, &map, refX1, refY1, rotation] { draw(map, refX1, refY1, rotation); }) {}
    ~TurnAhead() {
        stop();
        if (thread_.joinable())
            thread_.join();
    }
    TurnAhead(const TurnAhead&) = delete;
    TurnAhead& operator=(const TurnAhead&) = delete;

    // Column by column, the progress value of each column the thread has started, once it has
    // started it; nothing once the drawing has ended.
    std::optional<int> progressOf(int column) {
        int seen = reached_.load(std::memory_order_acquire);
        if ((seen & kCount) <= column && !(seen & kEnded)) {
            // Waking once per column would cost more than the column: let it get well ahead.
            const int wanted = std::min(column + kAhead, kColumns);
            while ((seen & kCount) < wanted && !(seen & kEnded)) {
                reached_.wait(seen, std::memory_order_acquire);
                seen = reached_.load(std::memory_order_acquire);
            }
        }
        if ((seen & kCount) <= column)
            return std::nullopt;
        return progress_[std::size_t(column)];
    }
    void stop() { stop_.store(true, std::memory_order_relaxed); }

    // Waits for the end; true when the drawing completed. Throws what the drawing threw.
    bool finish(reg::PixelState& state) {
        thread_.join();
        if (error_)
            std::rethrow_exception(error_);
        state = state_;
        return completed_;
    }

private:
    static constexpr int kColumns = reg::kMapWidth;
    static constexpr int kAhead = 48;
    static constexpr int kEnded = 1 << 20;
    static constexpr int kCount = kEnded - 1;

    void draw(const Surface& map, num::i16 refX1, num::i16 refY1, double rotation) {
        try {
            completed_ = reg::drawTurnedMap(
                map, edit_, refX1, refY1, rotation, state_, [this](int progress) {
                    const int done = reached_.load(std::memory_order_relaxed);
                    progress_[std::size_t(done)] = progress;
                    reached_.store(done + 1, std::memory_order_release);
                    reached_.notify_one();
                    return !stop_.load(std::memory_order_relaxed);
                });
        } catch (...) {
            error_ = std::current_exception();
        }
        reached_.fetch_or(kEnded, std::memory_order_release);
        reached_.notify_one();
    }

    const Surface::PixelEdit edit_;
    reg::PixelState state_;
    std::array<int, kColumns> progress_{};
    std::atomic<int> reached_{0};
    std::atomic<bool> stop_{false};
    bool completed_ = false;
    std::exception_ptr error_;
    std::thread thread_;
};
// The steps computed on copies give the turn the run will find: when they succeed and the fast
// raster applies, the drawing starts now. The copies are computed on this thread from the same
// values as the steps themselves, so they agree to the bit; when they fail, the steps fail the
// same way and nothing is drawn ahead.
std::optional<TurnAhead> turnAhead(Controls& controls, reg::PickedPoints picks,
                                   reg::Geometry geometry, const reg::PixelState& state) {
    try {
        reg::scaleStep(picks, geometry);
        reg::rotationStep(picks, geometry);
    } catch (const num::ArithmeticError&) {
        return std::nullopt;
    } catch (const reg::RegistrationError&) {
        return std::nullopt;
    }
    Surface& workCanvas = controls.surface(Ctl::Picture4);
    if (!reg::fastRasterApplies(workCanvas, geometry.rotation))
        return std::nullopt;
    return std::optional<TurnAhead>(std::in_place, controls.surface(Ctl::Picture1), workCanvas,
                                    picks.refX1, picks.refY1, geometry.rotation, state);
}
} // namespace

ComputationRun::ComputationRun(Controls& controls, WorkflowState& workflow,
                               RegistrationState& registration, Viewer& viewer)
    : controls_(controls), workflow_(workflow), registration_(registration), viewer_(viewer) {}

void ComputationRun::run() {
    running_ = true;
    stopRequested_ = false;
    reg::PickedPoints& picks = workflow_.picks;
    reg::Geometry& geometry = registration_.geometry;
    registration_.picked = picks;
    std::optional<TurnAhead> ahead = turnAhead(controls_, picks, geometry, registration_.pixel);
    try {
        reg::scaleStep(picks, geometry);
        controls_.hide(Ctl::Text4);
        reg::paintScaledZone(controls_.surface(Ctl::Picture2), controls_.surface(Ctl::Picture3),
                             picks, geometry, registration_.placement);
        viewer_.scrollSetUp();
        reg::rotationStep(picks, geometry);
    } catch (const num::ArithmeticError&) {
        recoverFromFailure();
        running_ = false;
        return;
    } catch (const reg::RegistrationError&) {
        recoverFromFailure();
        running_ = false;
        return;
    }

    bool completed = false;
    bool failed = false;
    {
        QProgressBar* bar = controls_.progress();
        controls_.show(Ctl::pb);
        bar->setValue(0);
        BusyPointer busy;
        controls_.show(Ctl::patience);
        controls_.widget(Ctl::patience)->repaint();

        try {
            PacedBar paced(bar);
            const auto yield = [this, &paced](int progress) {
                paced.setValue(progress);
                QCoreApplication::processEvents();
                return !stopRequested_;
            };
            if (ahead) {
                for (int column = 0;; ++column) {
                    const std::optional<int> progress = ahead->progressOf(column);
                    if (!progress)
                        break;
                    if (!yield(*progress)) {
                        ahead->stop();
                        break;
                    }
                }
                completed = ahead->finish(registration_.pixel) && !stopRequested_;
                if (completed)
                    controls_.surface(Ctl::Picture10)
                        .paintPicture(controls_.surface(Ctl::Picture4).image(), 0.0f, 0.0f);
            } else {
                completed = reg::rotateReference(
                    controls_.surface(Ctl::Picture1), controls_.surface(Ctl::Picture4),
                    controls_.surface(Ctl::Picture10), picks.refX1, picks.refY1, geometry.rotation,
                    registration_.pixel, yield);
            }
        } catch (const num::ArithmeticError&) {
            failed = true;
        }
        ahead.reset();

        controls_.hide(Ctl::pb);
        controls_.hide(Ctl::patience);
    }
    if (failed)
        recoverFromFailure();
    else if (completed)
        reveal();
    running_ = false;
}

void ComputationRun::prepare() {
    if (prepared_)
        return;
    prepared_ = true;
    // The platform loads a cursor shape the first time a window takes it, and keeps it.
    QWindow probe;
    probe.create();
    probe.setCursor(Qt::WaitCursor);
    // Drawing the hidden controls once, off the screen, loads their pixmaps and glyphs. The
    // scroll bars are drawn as the reveal shows them, and kept.
    for (Ctl id : {Ctl::pb, Ctl::patience, Ctl::newtest, Ctl::frame1}) {
        QWidget* w = controls_.widget(id);
        QImage image(w->size(), QImage::Format_ARGB32_Premultiplied);
        w->render(&image);
    }
    viewer_.drawBarsAhead();
}

void ComputationRun::reveal() {
    controls_.hide(Ctl::Picture10);
    controls_.show(Ctl::Picture3);
    controls_.show(Ctl::newtest);
    controls_.show(Ctl::frame1);
    controls_.hide(Ctl::Text1);
    controls_.show(Ctl::VScroll1);
    controls_.show(Ctl::HScroll1);
}

// The picks could not be registered: nothing painted stays, and the user picks the two zone
// points again.
void ComputationRun::recoverFromFailure() {
    controls_.surface(Ctl::Picture3).cls();
    controls_.surface(Ctl::Picture4).cls();
    workflow_.zoneStep = Step::AwaitingPivot;
    controls_.show(Ctl::Label6);
    controls_.show(Ctl::Text4);
    controls_.notice().say(kRunFailed);
}
