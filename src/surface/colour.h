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

constexpr QRgb toQRgb(BgrColour c) {
    const auto v = std::uint32_t(c);
    return 0xFF000000u | ((v & 0xFFu) << 16) | (v & 0xFF00u) | ((v >> 16) & 0xFFu);
}

constexpr BgrColour fromQRgb(QRgb p) {
    return BgrColour(((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16));
}

inline QColor toQColor(BgrColour c) { return QColor::fromRgb(toQRgb(c)); }
