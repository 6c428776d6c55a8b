#pragma once
// Work done while the user is not waiting on the program: jobs of small steps, run one step at a
// time from the event loop once every pending event has been handled, so that input waits at
// most one step (a step should take well under a millisecond or two).

#include <QObject>
#include <deque>
#include <functional>

class QTimer;

class SpareTime : public QObject {
public:
    explicit SpareTime(QObject* parent);

    // A job: `step` is called again and again, in later turns of the event loop, until it
    // returns true. Jobs run in the order they were added.
    void add(std::function<bool()> step);
    // Drops every job not yet done.
    void clear();
    // Runs no step for the next `ms` milliseconds, so that what the window has just drawn
    // reaches the screen without the jobs taking the processor it needs.
    void holdOff(int ms);
    bool idle() const { return jobs_.empty(); }

private:
    void runStep();

    QTimer* timer_;
    QTimer* resume_; // ends a hold-off
    int clears_ = 0; // tells a running step that the jobs were dropped meanwhile
    std::deque<std::function<bool()>> jobs_;
};
