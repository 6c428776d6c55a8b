#include "surface/built_picture.h"

#include <QResource>
#include <QtEndian>
#include <cstring>

namespace {
constexpr qint64 kHeaderBytes = 12;
constexpr quint32 kLargestSide = 1 << 15;
} // namespace

QImage builtPicture(const QString& decoded, const QString& encoded) {
    const QResource resource(decoded);
    const uchar* data = resource.data();
    const qint64 size = resource.size();
    if (data && resource.compressionAlgorithm() == QResource::NoCompression &&
        size >= kHeaderBytes && std::memcmp(data, "NVPX", 4) == 0) {
        const quint32 width = qFromLittleEndian<quint32>(data + 4);
        const quint32 height = qFromLittleEndian<quint32>(data + 8);
        if (width > 0 && height > 0 && width <= kLargestSide && height <= kLargestSide &&
            size == kHeaderBytes + qint64(width) * height * 4) {
            const uchar* pixels = data + kHeaderBytes;
            const QImage shared(pixels, int(width), int(height), int(width) * 4,
                                QImage::Format_RGB32);
            // Pixels are read as 32-bit words: bytes that do not start on one are copied once.
            if (reinterpret_cast<quintptr>(pixels) % alignof(quint32) != 0)
                return shared.copy();
            return shared;
        }
    }
    return QImage(encoded).convertToFormat(QImage::Format_RGB32);
}
