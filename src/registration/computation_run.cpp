#include "registration/computation_run.h"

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
            completed = reg::rotateReference(
                controls_.surface(Ctl::Picture1), controls_.surface(Ctl::Picture4),
                controls_.surface(Ctl::Picture10), picks.refX1, picks.refY1, geometry.rotation,
                registration_.pixel, [this, &paced](int progress) {
                    paced.setValue(progress);
                    QCoreApplication::processEvents();
                    return !stopRequested_;
                });
        } catch (const num::ArithmeticError&) {
            failed = true;
        }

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
    // Drawing the hidden controls once, off the screen, loads their pixmaps and glyphs.
    for (Ctl id :
         {Ctl::pb, Ctl::patience, Ctl::newtest, Ctl::frame1, Ctl::HScroll1, Ctl::VScroll1}) {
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
