#include "window/spare_time.h"

#include <QTimer>

SpareTime::SpareTime(QObject* parent)
    : QObject(parent), timer_(new QTimer(this)), resume_(new QTimer(this)) {
    // A zero-interval timer fires once the window system's pending events have been handled.
    timer_->setInterval(0);
    connect(timer_, &QTimer::timeout, this, [this] { runStep(); });
    resume_->setSingleShot(true);
    connect(resume_, &QTimer::timeout, this, [this] {
        if (!jobs_.empty())
            timer_->start();
    });
}

void SpareTime::add(std::function<bool()> step) {
    jobs_.push_back(std::move(step));
    if (!resume_->isActive())
        timer_->start();
}

void SpareTime::holdOff(int ms) {
    timer_->stop();
    resume_->start(ms);
}

void SpareTime::clear() {
    ++clears_;
    jobs_.clear();
    timer_->stop();
}

void SpareTime::runStep() {
    if (jobs_.empty()) {
        timer_->stop();
        return;
    }
    // The job may add or clear jobs while it runs: take it out first.
    std::function<bool()> job = std::move(jobs_.front());
    jobs_.pop_front();
    const int clears = clears_;
    if (!job() && clears == clears_)
        jobs_.push_front(std::move(job));
    if (jobs_.empty())
        timer_->stop();
}
