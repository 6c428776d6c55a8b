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
    QLabel* line = controls_.label(Ctl::notice);
    line->setProperty(kLineProperty, true);

    // Created after every control, so in front of the line.
    reading_ = new QLabel(line->parentWidget());
    reading_->setObjectName(QStringLiteral("pointerReading"));
    reading_->setGeometry(line->geometry());
    reading_->setPalette(line->palette());
    reading_->setFont(line->font());
    reading_->setBackgroundRole(line->backgroundRole());
    reading_->setAutoFillBackground(line->autoFillBackground());
    reading_->setAlignment(line->alignment());
    reading_->setTextFormat(Qt::PlainText);
    reading_->hide();
}

void NoticeLine::say(const QString& text) {
    standing_ = text;
    saidSinceAction_ = true;
    brief_.clear();
    briefTimer_->stop();
    pointerStale_ = true;
    publish(true);
}

void NoticeLine::guide(const QString& text) {
    if (saidSinceAction_)
        return;
    const bool changed = text != standing_;
    standing_ = text;
    publish(changed);
}

void NoticeLine::clear() {
    standing_.clear();
    saidSinceAction_ = false;
    brief_.clear();
    briefTimer_->stop();
    pointerStale_ = false;
    publish();
}

void NoticeLine::sayBriefly(const QString& text) {
    brief_ = text;
    briefTimer_->start();
    pointerStale_ = true;
    publish(true);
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

void NoticeLine::publish(bool announce) {
    const bool reading = !pointer_.isEmpty() && !pointerStale_;
    const QString said = !brief_.isEmpty() ? brief_ : standing_;
    shown_ = reading ? pointer_ : said;
    if (reading)
        reading_->setText(pointer_);
    reading_->setVisible(reading);

    // A message is announced once, when it is said: one that comes back after another is not
    // new.
    announce = announce && !said.isEmpty();
    if (said == said_ && !announce)
        return;
    const QString before = said_;
    said_ = said;
    QLabel* line = controls_.label(Ctl::notice);
    const bool wasShown = controls_.isShown(Ctl::notice);
    if (said_.isEmpty()) {
        controls_.hide(Ctl::notice);
    } else {
        line->setText(said_);
        if (!wasShown)
            controls_.show(Ctl::notice); // Qt tells that the line shows
    }
    if (before != said_) {
        // The label tells its new name when its text is set; hiding it empties the name.
        if (said_.isEmpty()) {
            QAccessibleEvent named(line, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&named);
        }
        QAccessibleTextUpdateEvent replaced(line, 0, before, said_);
        QAccessible::updateAccessibility(&replaced);
    }
    // Screen readers speak a notification when it shows: a line already shown shows anew,
    // unseen since nothing is painted in between.
    if (announce && wasShown) {
        line->hide();
        line->show();
    }
}
