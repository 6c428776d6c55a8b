#include "window/colour_button.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <qdrawutil.h>

ColourButton::ColourButton(const QString& text, const QColor& face, QWidget* parent)
    : QPushButton(text, parent), face_(face) {
    QFont f = font();
    f.setBold(true);
    setFont(f);
}

void ColourButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool down = isDown();
    QPalette pal = palette();
    pal.setColor(QPalette::Button, face_);
    pal.setColor(QPalette::Light, face_.lighter(150));
    pal.setColor(QPalette::Midlight, face_.lighter(115));
    pal.setColor(QPalette::Mid, face_.darker(130));
    pal.setColor(QPalette::Dark, face_.darker(170));
    pal.setColor(QPalette::Shadow, Qt::black);
    const QBrush fill(face_);
    qDrawWinButton(&painter, rect(), pal, down, &fill);

    QRect textRect = rect().adjusted(3, 2, -3, -2);
    if (down)
        textRect.translate(1, 1);
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.setFont(font());
    painter.drawText(textRect, Qt::AlignCenter | Qt::TextWordWrap, text());
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(4, 4, -4, -4);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}
