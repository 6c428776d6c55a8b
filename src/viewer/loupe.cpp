#include "viewer/loupe.h"

#include "surface/picture_box.h"
#include "window/controls.h"

#include <QPainter>
#include <algorithm>
#include <vector>

Loupe::Loupe(Controls& controls, QWidget* viewportClient)
    : QWidget(viewportClient), controls_(controls) {
    setObjectName(QStringLiteral("loupe"));
    setGeometry(viewportClient->rect());
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void Loupe::set(int zoom, QPoint offset) {
    zoom_ = std::max(zoom, 1);
    offset_ = QPoint(std::clamp(offset.x(), 0, width() * (zoom_ - 1)),
                     std::clamp(offset.y(), 0, height() * (zoom_ - 1)));
    if (zoom_ == 1) {
        hide();
        return;
    }
    raise(); // above the canvases, whichever was shown last
    show();
    update();
}

QPoint Loupe::frameOrigin() const {
    return -controls_.widget(Ctl::Picture3)->pos();
}

QPoint Loupe::canvasPixelAt(QPoint p) const {
    return frameOrigin() + QPoint((offset_.x() + p.x()) / zoom_, (offset_.y() + p.y()) / zoom_);
}

const Surface* Loupe::shownCanvas() const {
    for (Ctl c : {Ctl::Picture3, Ctl::Picture7, Ctl::Picture10})
        if (controls_.isShown(c))
            return &controls_.surface(c);
    return nullptr;
}

// Each loupe pixel takes the canvas pixel it falls in: no smoothing, square pixels.
QImage Loupe::magnified(const QImage& canvas) const {
    QImage out(size(), QImage::Format_RGB32);
    const QPoint origin = frameOrigin();
    std::vector<int> columns(static_cast<std::size_t>(width()));
    for (int x = 0; x < width(); ++x)
        columns[std::size_t(x)] =
            std::clamp(origin.x() + (offset_.x() + x) / zoom_, 0, canvas.width() - 1);
    for (int y = 0; y < height(); ++y) {
        const int row = std::clamp(origin.y() + (offset_.y() + y) / zoom_, 0, canvas.height() - 1);
        const auto* source = reinterpret_cast<const QRgb*>(canvas.constScanLine(row));
        auto* target = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < width(); ++x)
            target[x] = source[columns[std::size_t(x)]];
    }
    return out;
}

void Loupe::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const Surface* canvas = shownCanvas();
    if (!canvas) {
        painter.fillRect(rect(), palette().window());
        return;
    }
    painter.drawImage(0, 0, magnified(canvas->image().convertToFormat(QImage::Format_RGB32)));
}
