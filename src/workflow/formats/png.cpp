// PNG: every chunk inside the file before Qt's reader allocates one.

#include "workflow/formats/picture_format.h"

#include <QtEndian>
#include <cstring>

namespace {

// The PNG decoder takes each chunk's length from its header and allocates that much before
// reading it, and reads the chunks after the picture data once the picture is decoded: sound
// when every chunk lies inside the data up to the end chunk.
bool pngIsComplete(QByteArrayView data) {
    const uchar* p = bytesOf(data);
    const qsizetype n = data.size();
    qsizetype i = 8; // after the signature
    while (i + 8 <= n) {
        const qint64 length = qFromBigEndian<quint32>(p + i);
        // Some writers leave out the end chunk's checksum, and Qt reads their files.
        if (memcmp(p + i + 4, "IEND", 4) == 0)
            return true;
        if (length > n - i - 12) // the chunk's length, type, data and checksum
            return false;
        i += 12 + qsizetype(length);
    }
    return false;
}

// The chunks that make the pixels. Qt's reader inflates and keeps every text chunk, with no
// bound on their number (hundreds of megabytes from a few hundred kilobytes of compressed
// text), and keeps colour notes a map has no use for: those chunks never reach it.
bool picturePart(QByteArrayView type) {
    return type == "IHDR" || type == "PLTE" || type == "tRNS" || type == "IDAT" || type == "IEND";
}

// The file with only the chunks that make the pixels, in their order; the same bytes when it has
// no other. The chunks lie inside the data (pngIsComplete).
QByteArray pictureChunks(const QByteArray& data) {
    const uchar* p = bytesOf(data);
    QByteArray kept = data.left(8);
    bool dropped = false;
    qsizetype i = 8;
    for (;;) {
        const QByteArrayView type(data.constData() + i + 4, 4);
        if (type == "IEND") // the rest, as written, even without its checksum
            return dropped ? kept.append(data.mid(i)) : data;
        const qsizetype end = i + 12 + qsizetype(qFromBigEndian<quint32>(p + i));
        if (picturePart(type))
            kept.append(data.constData() + i, end - i);
        else
            dropped = true;
        i = end;
    }
}

bool recognise(QByteArrayView data) {
    return data.startsWith("\x89PNG\r\n\x1A\n");
}

// Before the decoder reads even the header: it allocates the chunks it meets there too.
Check beforeReader(QByteArray& data) {
    if (!pngIsComplete(data))
        return unreadable();
    data = pictureChunks(data);
    return std::nullopt;
}

Check beforeDecoding(QByteArrayView, AnnouncedSize, QImageReader&) {
    return std::nullopt;
}

} // namespace

const PictureFormat kPngFormat{"png", recognise, beforeReader, nullptr, beforeDecoding};
