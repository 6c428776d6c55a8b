#pragma once
// Colour values are 0x00BBGGRR (red in the low byte). This is the one place where they meet
// Qt's 0xAARRGGBB.

#include <QColor>
#include <QRgb>
#include <cstdint>

using BgrColour = std::int32_t;

// What a read outside a drawing area returns; drawing in it draws nothing.
inline constexpr BgrColour kNoColour = -1;

constexpr BgrColour bgr(int red, int green, int blue) {
    return BgrColour(red | (green << 8) | (blue << 16));
}

constexpr int redOf(BgrColour c) {
    return c & 0xFF;
}
constexpr int greenOf(BgrColour c) {
    return (c >> 8) & 0xFF;
}
constexpr int blueOf(BgrColour c) {
    return (c >> 16) & 0xFF;
}

constexpr QRgb toQRgb(BgrColour c) {
    return qRgb(redOf(c), greenOf(c), blueOf(c));
}

constexpr BgrColour fromQRgb(QRgb p) {
    return bgr(qRed(p), qGreen(p), qBlue(p));
}

inline QColor toQColor(BgrColour c) {
    return QColor::fromRgb(toQRgb(c));
}
