#include "window/quick_scroll_bar.h"

#include <QDataStream>
#include <QGuiApplication>
#include <QIODevice>
#include <QPainter>
#include <QStyleOptionSlider>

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
    // Under the pointer or held, the bar lights the part it is over or pressed on, which only
    // the bar itself knows: the style draws it directly then.
    if (underMouse() || isSliderDown() || QGuiApplication::mouseButtons() != Qt::NoButton) {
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
    looks_.push_front({std::move(key), std::move(picture)});
    if (looks_.size() > kKeptLooks)
        looks_.pop_back();
    return looks_.front().picture;
}
