#include "window/quick_scroll_bar.h"

#include <QDataStream>
#include <QIODevice>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionSlider>
#include <algorithm>

namespace {
constexpr std::size_t kKeptLooks = 4;

// Everything of the option that the style draws from.
QByteArray keyOf(const QStyleOptionSlider& o, const QStyle* style, qreal pixelRatio) {
    QByteArray key;
    QDataStream out(&key, QIODevice::WriteOnly);
    out << quintptr(style) << pixelRatio << o.rect.size() << int(o.state) << int(o.direction)
        << o.palette.cacheKey() << o.fontMetrics.height() << int(o.subControls)
        << int(o.activeSubControls) << int(o.orientation) << o.minimum << o.maximum
        << o.sliderPosition << o.sliderValue << o.pageStep << o.upsideDown;
    return key;
}
} // namespace

QuickScrollBar::QuickScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {}

void QuickScrollBar::drawAhead(int minimum, int maximum, int value, int pageStep) {
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    option.state &= ~(QStyle::State_MouseOver | QStyle::State_Sunken);
    option.minimum = minimum;
    option.maximum = maximum;
    option.sliderPosition = option.sliderValue = value;
    option.pageStep = pageStep;
    look(option);
}

void QuickScrollBar::paintEvent(QPaintEvent* event) {
    // Under the pointer or pressed, the bar lights the part it is over or pressed on, which
    // only the bar itself knows: the style draws it directly then. A button held elsewhere (the
    // press on the map that starts the run) changes nothing here.
    if (underMouse() || held_) {
        QScrollBar::paintEvent(event);
        return;
    }
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    QPainter painter(this);
    painter.drawImage(0, 0, look(option));
}

void QuickScrollBar::mousePressEvent(QMouseEvent* event) {
    held_ = true;
    QScrollBar::mousePressEvent(event);
}

void QuickScrollBar::mouseReleaseEvent(QMouseEvent* event) {
    QScrollBar::mouseReleaseEvent(event);
    held_ = event->buttons() != Qt::NoButton;
}

const QImage& QuickScrollBar::look(const QStyleOptionSlider& option) {
    const qreal ratio = devicePixelRatioF();
    QByteArray key = keyOf(option, style(), ratio);
    for (auto it = looks_.begin(); it != looks_.end(); ++it) {
        if (it->key == key) {
            if (it != looks_.begin()) {
                Look found = std::move(*it);
                looks_.erase(it);
                looks_.push_front(std::move(found));
            }
            return looks_.front().picture;
        }
    }
    QImage picture(option.rect.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
    }
    // A bar the style covers whole is shown by a plain copy.
    bool opaque = true;
    for (int y = 0; y < picture.height() && opaque; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        opaque = std::all_of(row, row + picture.width(), [](QRgb p) { return qAlpha(p) == 255; });
    }
    if (opaque)
        picture.convertTo(QImage::Format_RGB32);
    looks_.push_front({std::move(key), std::move(picture)});
    if (looks_.size() > kKeptLooks)
        looks_.pop_back();
    return looks_.front().picture;
}
