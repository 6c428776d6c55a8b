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

bool recognise(QByteArrayView data) {
    return data.startsWith("\x89PNG\r\n\x1A\n");
}

// Before the decoder reads even the header: it allocates the chunks it meets there too.
Check beforeReader(QByteArray& data) {
    if (!pngIsComplete(data))
        return unreadable();
    return std::nullopt;
}

Check beforeDecoding(QByteArrayView, AnnouncedSize, QImageReader&) {
    return std::nullopt;
}

} // namespace

const PictureFormat kPngFormat{"png", recognise, beforeReader, nullptr, beforeDecoding};
