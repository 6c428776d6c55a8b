// BMP: a header read here, and pixel data that fills every row.

#include "workflow/formats/picture_format.h"

#include <QtEndian>
#include <algorithm>

namespace {

struct BmpHeader {
    qint64 pixelOffset, width, height, bitsPerPixel;
    quint32 compression, codedSize;
    qint64 tablesEnd; // where the colour masks and the palette end, as Qt's reader reads them
};

// The header, when its fields are ones a BMP writer writes: a known header size, one plane, a
// known depth. Anything else starting with "BM" (a text, say) is not a picture.
std::optional<BmpHeader> bmpHeader(QByteArrayView data) {
    const uchar* p = bytesOf(data);
    if (data.size() < 26)
        return std::nullopt;
    const quint32 headerSize = qFromLittleEndian<quint32>(p + 14);
    const bool os2 = headerSize == 12; // 16-bit fields, no compression, 3-byte palette entries
    if (!os2 && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 64 &&
        headerSize != 108 && headerSize != 124)
        return std::nullopt;
    if (!os2 && data.size() < 50)
        return std::nullopt;
    BmpHeader h{qFromLittleEndian<quint32>(p + 10), 0, 0, 0, 0, 0, 0};
    quint32 planes = 0, coloursUsed = 0;
    if (os2) {
        h.width = qFromLittleEndian<quint16>(p + 18);
        h.height = qFromLittleEndian<quint16>(p + 20);
        planes = qFromLittleEndian<quint16>(p + 22);
        h.bitsPerPixel = qFromLittleEndian<quint16>(p + 24);
    } else {
        h.width = qAbs(qint64(qFromLittleEndian<qint32>(p + 18)));
        h.height = qAbs(qint64(qFromLittleEndian<qint32>(p + 22))); // negative: rows top-down
        planes = qFromLittleEndian<quint16>(p + 26);
        h.bitsPerPixel = qFromLittleEndian<quint16>(p + 28);
        h.compression = qFromLittleEndian<quint32>(p + 30);
        h.codedSize = qFromLittleEndian<quint32>(p + 34);
        coloursUsed = qFromLittleEndian<quint32>(p + 46);
    }
    const std::initializer_list<qint64> depths = {1, 4, 8, 16, 24, 32};
    if (planes != 1 || std::find(depths.begin(), depths.end(), h.bitsPerPixel) == depths.end())
        return std::nullopt;
    const qint64 masks = headerSize == 40 && h.compression == 3 ? 12 : 0;
    const qint64 paletteEntries = coloursUsed > 0       ? coloursUsed
                                  : h.bitsPerPixel <= 8 ? qint64(1) << h.bitsPerPixel
                                                        : 0;
    h.tablesEnd = 14 + headerSize + masks + paletteEntries * (os2 ? 3 : 4);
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
    // Qt's reader never goes back: pixel data announced inside the palette would be read from
    // after it, leaving rows unwritten.
    if (h.pixelOffset < h.tablesEnd)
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
