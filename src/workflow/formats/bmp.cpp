// BMP: a header read here, and pixel data that fills every row.

#include "workflow/formats/picture_format.h"

#include <QtEndian>

namespace {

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

// A run-length coded BMP is complete when its codes fill every pixel of every row and end with
// the end-of-picture code inside the file. The size field is not trusted, and jumps (which
// leave pixels undefined) are refused.
bool rleIsComplete(const BmpHeader& h, QByteArrayView data) {
    const uchar* p = bytesOf(data);
    const qsizetype n = data.size();
    const bool fourBits = h.compression == 2;
    qsizetype i = h.pixelOffset;
    qint64 x = 0, y = 0;
    while (i + 2 <= n) {
        const uchar count = p[i], value = p[i + 1];
        i += 2;
        if (count > 0) { // a run
            x += count;
        } else if (value == 0) { // end of row
            if (x != h.width)
                return false;
            x = 0;
            ++y;
        } else if (value == 1) { // end of picture
            return (y == h.height && x == 0) || (y == h.height - 1 && x == h.width);
        } else if (value == 2) { // jump
            return false;
        } else { // literal pixels, padded to a 16-bit boundary
            const qsizetype bytes = fourBits ? (value + 1) / 2 : value;
            i += (bytes + 1) / 2 * 2;
            x += value;
        }
        if (x > h.width || y >= h.height + (x == 0 ? 1 : 0))
            return false;
    }
    return false;
}

// The BMP decoder leaves the rows of a cut file black: complete when the file holds all the
// pixel data its header announces.
bool bmpIsComplete(const BmpHeader& h, QByteArrayView data) {
    const qsizetype fileSize = data.size();
    if (h.pixelOffset > fileSize)
        return false;
    if (h.compression == 1 || h.compression == 2)
        return rleIsComplete(h, data);
    const qint64 available = fileSize - h.pixelOffset;
    const qint64 rowBytes = (h.width * h.bitsPerPixel + 31) / 32 * 4;
    return rowBytes == 0 || h.height <= available / rowBytes;
}

bool recognise(QByteArrayView data) {
    return data.startsWith("BM");
}

Check beforeReader(QByteArray& data) {
    if (!bmpHeader(data))
        return unreadable();
    return std::nullopt;
}

// Qt's BMP reader refuses a very large header outright without telling its size.
AnnouncedSize announcedSize(QByteArrayView data) {
    const BmpHeader h = *bmpHeader(data);
    return {h.width, h.height};
}

Check beforeDecoding(QByteArrayView data, AnnouncedSize, QImageReader&) {
    if (!bmpIsComplete(*bmpHeader(data), data))
        return unreadable();
    return std::nullopt;
}

} // namespace

const PictureFormat kBmpFormat{"bmp", recognise, beforeReader, announcedSize, beforeDecoding};
