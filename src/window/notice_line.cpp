#include "window/notice_line.h"

#include "window/controls.h"

#include <QAccessible>
#include <QLabel>
#include <QTimer>

NoticeLine::NoticeLine(Controls& controls) : controls_(controls), briefTimer_(new QTimer(this)) {
    briefTimer_->setSingleShot(true);
    briefTimer_->setInterval(kBriefMs);
    connect(briefTimer_, &QTimer::timeout, this, [this] { endBrief(); });
}

void NoticeLine::say(const QString& text) {
    standing_ = text;
    saidSinceAction_ = true;
    brief_.clear();
    briefTimer_->stop();
    publish();
}

void NoticeLine::guide(const QString& text) {
    if (saidSinceAction_)
        return;
    standing_ = text;
    publish();
}

void NoticeLine::clear() {
    standing_.clear();
    saidSinceAction_ = false;
    brief_.clear();
    briefTimer_->stop();
    publish();
}

void NoticeLine::sayBriefly(const QString& text) {
    brief_ = text;
    briefTimer_->start();
    publish();
}

void NoticeLine::setPointerReading(const QString& text) {
    if (!text.isEmpty() && !brief_.isEmpty())
        brief_.clear();
    pointer_ = text;
    publish();
}

void NoticeLine::endBrief() {
    brief_.clear();
    publish();
}

void NoticeLine::publish() {
    const QString& now = !pointer_.isEmpty() ? pointer_ : !brief_.isEmpty() ? brief_ : standing_;
    if (now == shown_)
        return;
    shown_ = now;
    QLabel* line = controls_.label(Ctl::notice);
    if (shown_.isEmpty()) {
        controls_.hide(Ctl::notice);
    } else {
        line->setText(shown_);
        if (!controls_.isShown(Ctl::notice))
            controls_.show(Ctl::notice);
    }
    // A label names itself by its text: screen readers hear the new words through the name.
    QAccessibleEvent changed(line, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}
