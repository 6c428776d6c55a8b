#include "viewer/loupe.h"

#include "surface/box_overlay.h"
#include "surface/picture_box.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

Loupe::Loupe(QWidget* viewportClient, std::vector<PictureBox*> sources)
    : QWidget(viewportClient), sources_(std::move(sources)) {
    setObjectName(QStringLiteral("loupe"));
    setGeometry(viewportClient->rect());
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    // Whatever the source shows, where it stands and whether it shows.
    for (PictureBox* box : sources_) {
        connect(box, &PictureBox::drawn, this, [this] {
            if (!isHidden())
                update();
        });
        box->installEventFilter(this);
    }
    hide();
}

bool Loupe::eventFilter(QObject*, QEvent* event) {
    const QEvent::Type t = event->type();
    if (!isHidden() &&
        (t == QEvent::Move || t == QEvent::ShowToParent || t == QEvent::HideToParent))
        update();
    return false;
}

void Loupe::set(int zoom, QPoint offset) {
    zoom_ = std::max(zoom, 1);
    offset_ = QPoint(std::clamp(offset.x(), 0, width() * (zoom_ - 1)),
                     std::clamp(offset.y(), 0, height() * (zoom_ - 1)));
    if (zoom_ == 1) {
        panning_ = Qt::NoButton;
        hide();
        return;
    }
    raise(); // above the boxes, whichever was shown last
    show();
    update();
}

PictureBox* Loupe::source() const {
    for (PictureBox* box : sources_)
        if (!box->isHidden())
            return box;
    return nullptr;
}

LoupeFrame Loupe::frame() const {
    const PictureBox* box = source();
    return {size(), box ? -box->pos() : QPoint(), zoom_, offset_};
}

QPointF Loupe::pixelAt(QPointF p) const {
    return QPointF(frame().viewToBox(QPoint(int(std::floor(p.x())), int(std::floor(p.y())))));
}

// Each loupe pixel takes the box pixel it falls in: no smoothing, square pixels.
QImage Loupe::magnified(const QImage& picture) const {
    QImage out(size(), QImage::Format_RGB32);
    const LoupeFrame f = frame();
    std::vector<int> columns(static_cast<std::size_t>(width()));
    for (int x = 0; x < width(); ++x)
        columns[std::size_t(x)] = std::clamp(f.viewToBox({x, 0}).x(), 0, picture.width() - 1);
    for (int y = 0; y < height(); ++y) {
        const int row = std::clamp(f.viewToBox({0, y}).y(), 0, picture.height() - 1);
        const auto* from = reinterpret_cast<const QRgb*>(picture.constScanLine(row));
        auto* to = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < width(); ++x)
            to[x] = from[columns[std::size_t(x)]];
    }
    return out;
}

void Loupe::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const PictureBox* box = source();
    if (!box) {
        painter.fillRect(rect(), palette().window());
        return;
    }
    const LoupeFrame f = frame();
    painter.drawImage(
        0, 0,
        drawing_ ? drawing_(*box, f)
                 : magnified(box->surface().image().convertToFormat(QImage::Format_RGB32)));
    for (QObject* child : box->children())
        if (auto* overlay = dynamic_cast<BoxOverlay*>(child); overlay && !overlay->isHidden())
            overlay->paintThrough(painter, f);
}

void Loupe::mousePressEvent(QMouseEvent* event) {
    const Qt::MouseButton button = event->button();
    if ((panButtons_ & button) && panning_ == Qt::NoButton) {
        panning_ = button;
        dragFrom_ = event->position().toPoint();
        return;
    }
    pressedOn_ = source();
    if (pressedOn_)
        pressedOn_->press(pixelAt(event->position()));
}

void Loupe::mouseMoveEvent(QMouseEvent* event) {
    if (panning_ == Qt::NoButton)
        return;
    const QPoint at = event->position().toPoint();
    const QPoint by = at - dragFrom_;
    dragFrom_ = at;
    if (!by.isNull())
        emit dragged(by);
}

void Loupe::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == panning_) {
        panning_ = Qt::NoButton;
        return;
    }
    if (pressedOn_)
        pressedOn_->release(pixelAt(event->position()));
}

void Loupe::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
}

void Loupe::reset() {
    set(1, {});
    wheelEighths_ = 0;
}

std::optional<QPoint> Loupe::pointer() const {
    // The loupe covers the view, shown or not.
    const QPoint at = mapFromGlobal(QCursor::pos());
    if (rect().contains(at))
        return at;
    return std::nullopt;
}

std::optional<Loupe::WheelTurn> Loupe::wheelTurn(const QWidget* area, const QWidget* target,
                                                 const QWheelEvent& wheel) {
    if (target != area && !area->isAncestorOf(target))
        return std::nullopt;
    wheelEighths_ += wheel.angleDelta().y();
    const int notches = wheelEighths_ / QWheelEvent::DefaultDeltasPerStep;
    wheelEighths_ -= notches * QWheelEvent::DefaultDeltasPerStep;
    return WheelTurn{notches, mapFromGlobal(wheel.globalPosition()).toPoint()};
}
