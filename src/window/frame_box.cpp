#include "window/frame_box.h"

#include <QPainter>
#include <qdrawutil.h>

namespace {
// Where the caption starts, from the frame's left edge.
constexpr int kCaptionIndent = 8;
} // namespace

FrameBox::FrameBox(const QString& title, QWidget* parent) : QGroupBox(title, parent) {}

void FrameBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor back = palette().color(QPalette::Window);
    painter.fillRect(rect(), back);

    // The border runs through the middle of the caption's line.
    const QFontMetrics metrics(font());
    const int borderTop = metrics.height() / 2;
    QPalette pal = palette();
    pal.setColor(QPalette::Dark, back.darker(170));
    pal.setColor(QPalette::Light, back.lighter(150));
    qDrawShadeRect(&painter, 0, borderTop, width(), height() - borderTop, pal, true, 1, 0);

    // The caption on the frame's own background, breaking the border behind it.
    const QRect caption(kCaptionIndent, 0, metrics.horizontalAdvance(title()), metrics.height());
    painter.fillRect(caption.adjusted(-2, 0, 2, 0), back);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    painter.drawText(caption, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title());
}
