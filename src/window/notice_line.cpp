#include "window/notice_line.h"

#include "window/controls.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QTimer>
#include <algorithm>

namespace {

const char* const kLineProperty = "noticeLine";

// The line as assistive technologies see it: a notification whose name and text are its words.
// Screen readers speak a notification when it shows, whatever has the focus; a label's changes
// they would speak only while it had the focus, which a label never has.
class AccessibleNotice : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit AccessibleNotice(QLabel* line)
        : QAccessibleWidget(line, QAccessible::Notification), line_(line) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? words() : QAccessibleWidget::text(t);
    }

    QString text(int start, int end) const override { return words().mid(start, end - start); }
    int characterCount() const override { return int(words().size()); }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* start, int* end) const override {
        *start = 0;
        *end = std::max(offset, characterCount());
        return {};
    }

private:
    QString words() const { return line_->isHidden() ? QString() : line_->text(); }
    QLabel* line_;
};

QAccessibleInterface* accessibleNotice(const QString&, QObject* object) {
    auto* line = qobject_cast<QLabel*>(object);
    return line && line->property(kLineProperty).toBool() ? new AccessibleNotice(line) : nullptr;
}

} // namespace

NoticeLine::NoticeLine(Controls& controls) : controls_(controls), briefTimer_(new QTimer(this)) {
    briefTimer_->setSingleShot(true);
    briefTimer_->setInterval(kBriefMs);
    connect(briefTimer_, &QTimer::timeout, this, [this] { endBrief(); });
    // Before anything asks for the line's accessible interface, which Qt then keeps.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleNotice);
        return true;
    }();
    Q_UNUSED(installed);
    controls_.label(Ctl::notice)->setProperty(kLineProperty, true);
}

void NoticeLine::say(const QString& text) {
    standing_ = text;
    saidSinceAction_ = true;
    brief_.clear();
    briefTimer_->stop();
    pointerStale_ = true;
    announce_ = true;
    publish();
}

void NoticeLine::guide(const QString& text) {
    if (saidSinceAction_)
        return;
    announce_ = announce_ || text != standing_;
    standing_ = text;
    publish();
}

void NoticeLine::clear() {
    standing_.clear();
    saidSinceAction_ = false;
    brief_.clear();
    briefTimer_->stop();
    pointerStale_ = false;
    announce_ = false;
    publish();
}

void NoticeLine::sayBriefly(const QString& text) {
    brief_ = text;
    briefTimer_->start();
    pointerStale_ = true;
    announce_ = true;
    publish();
}

void NoticeLine::setPointerReading(const QString& text) {
    pointer_ = text;
    pointerStale_ = false;
    if (!text.isEmpty())
        brief_.clear();
    publish();
}

void NoticeLine::endBrief() {
    brief_.clear();
    publish();
}

void NoticeLine::publish() {
    const bool reading = !pointer_.isEmpty() && !pointerStale_;
    const QString& now = reading ? pointer_ : !brief_.isEmpty() ? brief_ : standing_;
    // A message is announced once, when it shows: the pointer's readings change too often to
    // be spoken, and a message that comes back after one is not new.
    const bool announce = announce_ && !reading && !now.isEmpty();
    if (announce)
        announce_ = false;
    if (now == shown_ && !announce)
        return;
    const QString before = shown_;
    shown_ = now;
    QLabel* line = controls_.label(Ctl::notice);
    const bool wasShown = controls_.isShown(Ctl::notice);
    if (shown_.isEmpty()) {
        controls_.hide(Ctl::notice);
    } else {
        line->setText(shown_);
        if (!wasShown)
            controls_.show(Ctl::notice); // Qt tells that the line shows
    }
    if (before != shown_) {
        // The label tells its new name when its text is set; hiding it empties the name.
        if (shown_.isEmpty()) {
            QAccessibleEvent named(line, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&named);
        }
        QAccessibleTextUpdateEvent replaced(line, 0, before, shown_);
        QAccessible::updateAccessibility(&replaced);
    }
    if (announce && wasShown) {
        QAccessibleEvent showing(line, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&showing);
    }
}
