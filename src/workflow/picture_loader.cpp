#include "workflow/picture_loader.h"

#include <QBuffer>
#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QStringList>
#include <QtEndian>
#include <optional>

namespace {

// Decoding allocation limit in MB: the largest accepted picture at 4 bytes a pixel.
constexpr int kDecodeLimitMb = int(kMaxPicturePixels * 4 / (1024 * 1024));

LoadedPicture failure(QString message) {
    return {QImage(), std::move(message)};
}

LoadedPicture missingFile() {
    return failure(QStringLiteral("Impossible de lire ce fichier\u00a0: il est introuvable."));
}

LoadedPicture unreadableFile() {
    return failure(QStringLiteral("Impossible de lire ce fichier\u00a0: ce n'est pas une image "
                                  "JPEG, BMP ou GIF lisible."));
}

LoadedPicture tooLargePicture(qint64 width, qint64 height) {
    return failure(QStringLiteral("Cette image est trop grande (%1\u00a0×\u00a0%2 pixels) pour "
                                  "servir de carte.")
                       .arg(width)
                       .arg(height));
}

bool tooLarge(qint64 width, qint64 height) {
    return width > kMaxPictureSide || height > kMaxPictureSide ||
           width * height > kMaxPicturePixels;
}

const uchar* bytesOf(QByteArrayView data) {
    return reinterpret_cast<const uchar*>(data.data());
}

// The JPEG decoder greys out whatever a cut file lacks and only warns, so the stream is walked
// from its start marker: complete when its end marker is reached.
bool jpegIsComplete(QByteArrayView data) {
    const uchar* p = bytesOf(data);
    const qsizetype n = data.size();
    if (n < 4 || p[0] != 0xFF || p[1] != 0xD8)
        return false;
    qsizetype i = 2;
    for (;;) {
        // Next marker: 0xFF, fill bytes, a non-zero code. Everything else is skipped, which also
        // steps over entropy-coded data (where 0xFF is followed by 0 or a restart code).
        uchar code = 0;
        while (code == 0) {
            while (i < n && p[i] != 0xFF)
                ++i;
            while (i < n && p[i] == 0xFF)
                ++i;
            if (i >= n)
                return false;
            code = p[i++];
        }
        if (code == 0xD9)
            return true;
        if (code == 0x01 || (code >= 0xD0 && code <= 0xD7))
            continue; // markers without a segment
        if (i + 2 > n)
            return false;
        const qsizetype length = qFromBigEndian<quint16>(p + i);
        if (length < 2 || i + length > n)
            return false;
        i += length;
    }
}

// The GIF decoder leaves the rows of a cut file blank: complete when the first picture's data
// blocks end with their terminator.
bool gifIsComplete(QByteArrayView data) {
    const uchar* p = bytesOf(data);
    const qsizetype n = data.size();
    const auto colourTable = [](uchar flags) -> qsizetype {
        return (flags & 0x80) ? 3 << ((flags & 7) + 1) : 0;
    };
    if (n < 13)
        return false;
    qsizetype i = 13 + colourTable(p[10]);
    const auto skipSubBlocks = [&] {
        while (i < n) {
            const uchar length = p[i++];
            if (length == 0)
                return true;
            i += length;
        }
        return false;
    };
    while (i < n) {
        const uchar block = p[i++];
        if (block == 0x21) { // extension: label, then sub-blocks
            ++i;
            if (!skipSubBlocks())
                return false;
        } else if (block == 0x2C) { // picture: descriptor, colour table, code size, sub-blocks
            if (i + 9 > n)
                return false;
            i += 9 + colourTable(p[i + 8]) + 1;
            return skipSubBlocks();
        } else {
            return false;
        }
    }
    return false;
}

struct BmpHeader {
    qint64 pixelOffset, width, height, bitsPerPixel;
    quint32 compression, codedSize;
};

std::optional<BmpHeader> bmpHeader(QByteArrayView data) {
    const uchar* p = bytesOf(data);
    if (data.size() < 26)
        return std::nullopt;
    BmpHeader h{qFromLittleEndian<quint32>(p + 10), 0, 0, 0, 0, 0};
    if (qFromLittleEndian<quint32>(p + 14) == 12) { // OS/2 header: 16-bit fields, no compression
        h.width = qFromLittleEndian<quint16>(p + 18);
        h.height = qFromLittleEndian<quint16>(p + 20);
        h.bitsPerPixel = qFromLittleEndian<quint16>(p + 24);
        return h;
    }
    if (data.size() < 38)
        return std::nullopt;
    h.width = qAbs(qint64(qFromLittleEndian<qint32>(p + 18)));
    h.height = qAbs(qint64(qFromLittleEndian<qint32>(p + 22))); // negative: rows top-down
    h.bitsPerPixel = qFromLittleEndian<quint16>(p + 28);
    h.compression = qFromLittleEndian<quint32>(p + 30);
    h.codedSize = qFromLittleEndian<quint32>(p + 34);
    return h;
}

// The BMP decoder leaves the rows of a cut file black: complete when the file holds all the
// pixel data its header announces.
bool bmpIsComplete(const BmpHeader& h, qsizetype fileSize) {
    if (h.pixelOffset > fileSize)
        return false;
    const qint64 available = fileSize - h.pixelOffset;
    if (h.compression == 1 || h.compression == 2) // run-length coded: the header gives the size
        return h.codedSize <= available;
    const qint64 rowBytes = (h.width * h.bitsPerPixel + 31) / 32 * 4;
    return rowBytes == 0 || h.height <= available / rowBytes;
}

bool isComplete(const QByteArray& format, QByteArrayView data,
                const std::optional<BmpHeader>& bmp) {
    if (format == "jpeg")
        return jpegIsComplete(data);
    if (format == "gif")
        return gifIsComplete(data);
    if (format == "bmp")
        return bmp && bmpIsComplete(*bmp, data.size());
    return true; // other decoders report a cut file themselves
}

} // namespace

LoadedPicture loadPictureFile(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return missingFile();
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return unreadableFile();

    // The checks and the decoder read the same bytes, from memory.
    QByteArray bytes;
    if (const uchar* mapped = file.map(0, file.size()))
        bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), file.size());
    else
        bytes = file.readAll();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);

    QImageReader::setAllocationLimit(kDecodeLimitMb);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    // The size the header announces, checked before any decoding. Qt's BMP reader refuses a
    // very large header outright without telling its size, so BMP headers are read here.
    const QByteArray format = reader.format();
    const std::optional<BmpHeader> bmp = format == "bmp" ? bmpHeader(bytes) : std::nullopt;
    const QSize announced = reader.size();
    const qint64 width = bmp ? bmp->width : announced.width();
    const qint64 height = bmp ? bmp->height : announced.height();
    if (tooLarge(width, height))
        return tooLargePicture(width, height);
    if (!reader.canRead() || !isComplete(format, bytes, bmp))
        return unreadableFile();

    const QImage image = reader.read();
    if (image.isNull())
        return unreadableFile();
    if (tooLarge(image.width(), image.height()))
        return tooLargePicture(image.width(), image.height());
    return {image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                          : QImage::Format_RGB32),
            QString()};
}

QString qtFilter(const QString& vbFilter) {
    const QStringList parts = vbFilter.split(u'|');
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString& pattern : patterns)
            pattern = pattern.trimmed();
        entries << QStringLiteral("%1 (%2)").arg(parts[i].trimmed(), patterns.join(u' '));
    }
    return entries.join(QStringLiteral(";;"));
}
