#include "surface/built_picture.h"

#include <QResource>
#include <QtEndian>
#include <cstring>

namespace {
constexpr char kMagic[4] = {'N', 'V', 'P', 'X'};
constexpr quint32 kLargestSide = 1 << 15;
} // namespace

QByteArray builtPictureBytes(const QImage& picture) {
    if (picture.isNull())
        return {};
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    const qsizetype rowBytes = qsizetype(rgb.width()) * 4;
    QByteArray bytes(kBuiltPictureHeaderBytes + rowBytes * rgb.height(), Qt::Uninitialized);
    char* out = bytes.data();
    std::memcpy(out, kMagic, sizeof kMagic);
    qToLittleEndian<quint32>(quint32(rgb.width()), out + 4);
    qToLittleEndian<quint32>(quint32(rgb.height()), out + 8);
    out += kBuiltPictureHeaderBytes;
    for (int y = 0; y < rgb.height(); ++y, out += rowBytes)
        std::memcpy(out, rgb.constScanLine(y), std::size_t(rowBytes));
    return bytes;
}

QImage builtPicture(const QString& decoded, const QString& encoded) {
    const QResource resource(decoded);
    const uchar* data = resource.data();
    const qint64 size = resource.size();
    if (data && resource.compressionAlgorithm() == QResource::NoCompression &&
        size >= kBuiltPictureHeaderBytes && std::memcmp(data, kMagic, sizeof kMagic) == 0) {
        const quint32 width = qFromLittleEndian<quint32>(data + 4);
        const quint32 height = qFromLittleEndian<quint32>(data + 8);
        if (width > 0 && height > 0 && width <= kLargestSide && height <= kLargestSide &&
            size == kBuiltPictureHeaderBytes + qint64(width) * height * 4) {
            const uchar* pixels = data + kBuiltPictureHeaderBytes;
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
