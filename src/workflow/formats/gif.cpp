// GIF: a first frame that lies on its logical screen, data blocks that end, a screen of a
// bounded size.

#include "workflow/formats/picture_format.h"
#include "workflow/picture_loader.h"

#include <QtEndian>

namespace {

// The GIF decoder leaves the rows of a cut file blank, and grows or refills its picture for a
// first frame outside the logical screen: sound when that frame lies on the screen and its data
// blocks end with their terminator.
bool gifIsSound(QByteArrayView data) {
    const uchar* p = bytesOf(data);
    const qsizetype n = data.size();
    const auto colourTable = [](uchar flags) -> qsizetype {
        return (flags & 0x80) ? 3 << ((flags & 7) + 1) : 0;
    };
    if (n < 13)
        return false;
    const int screenWidth = qFromLittleEndian<quint16>(p + 6);
    const int screenHeight = qFromLittleEndian<quint16>(p + 8);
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
            const int left = qFromLittleEndian<quint16>(p + i);
            const int top = qFromLittleEndian<quint16>(p + i + 2);
            const int width = qFromLittleEndian<quint16>(p + i + 4);
            const int height = qFromLittleEndian<quint16>(p + i + 6);
            if (width == 0 || height == 0 || left + width > screenWidth ||
                top + height > screenHeight)
                return false;
            i += 9 + colourTable(p[i + 8]) + 1;
            return skipSubBlocks();
        } else {
            return false;
        }
    }
    return false;
}

bool recognise(QByteArrayView data) {
    return data.startsWith("GIF87a") || data.startsWith("GIF89a");
}

// Qt's GIF reader announces its first frame's size but draws on the whole logical screen, so
// the screen is measured before the reader starts.
Check beforeReader(QByteArray& data) {
    if (data.size() < 10)
        return std::nullopt;
    const AnnouncedSize screen{qFromLittleEndian<quint16>(bytesOf(data) + 6),
                               qFromLittleEndian<quint16>(bytesOf(data) + 8)};
    if (overPictureLimits(screen) || screen.width * screen.height > kMaxGifPixels)
        return tooLarge(screen);
    return std::nullopt;
}

Check beforeDecoding(QByteArrayView data, AnnouncedSize, QImageReader&) {
    if (!gifIsSound(data))
        return unreadable();
    return std::nullopt;
}

} // namespace

const PictureFormat kGifFormat{"gif", recognise, beforeReader, nullptr, beforeDecoding};
