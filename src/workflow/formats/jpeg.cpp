// JPEG: the marker walk that tells a cut file and bounds the decoder's memory and time.

#include "workflow/formats/picture_format.h"
#include "workflow/picture_loader.h"

#include <QtEndian>

namespace {

// What the marker walk of a JPEG stream learns before any decoding.
struct JpegLayout {
    bool complete = false; // the end marker is reached inside the data
    bool frame = false;
    bool progressive = false;
    qint64 width = 0, height = 0;
    int scans = 0;
    int firstScanComponents = 0;
    int components = 0;
    qint64 coefficientBytes = 0; // the decoder's whole-picture buffers, if it needs them

    bool multiScan() const { return progressive || scans > 1 || firstScanComponents < components; }
};

// Bytes of the coefficient buffers libjpeg allocates for a whole picture: per component, its
// blocks (rounded up to whole groups of its sampling factors) of 64 two-byte coefficients.
qint64 coefficientBytes(qint64 width, qint64 height, const uchar* componentFields, int count) {
    int hMax = 1, vMax = 1;
    for (int c = 0; c < count; ++c) {
        hMax = qMax(hMax, componentFields[3 * c + 1] >> 4);
        vMax = qMax(vMax, componentFields[3 * c + 1] & 15);
    }
    qint64 total = 0;
    for (int c = 0; c < count; ++c) {
        const int h = qMax(1, componentFields[3 * c + 1] >> 4),
                  v = qMax(1, componentFields[3 * c + 1] & 15);
        const auto blocks = [](qint64 size, int factor, int max) {
            const qint64 samples = (size * factor + max - 1) / max;
            const qint64 n = (samples + 7) / 8;
            return (n + factor - 1) / factor * factor;
        };
        total += blocks(width, h, hMax) * blocks(height, v, vMax) * 128;
    }
    return total;
}

// The JPEG decoder greys out whatever a cut file lacks and only warns, so the stream is walked
// from its start marker: complete when its end marker is reached. The walk also reads the frame
// header and counts the scans, which bound the decoder's memory and time.
JpegLayout jpegLayout(QByteArrayView data) {
    JpegLayout layout;
    const uchar* p = bytesOf(data);
    const qsizetype n = data.size();
    if (n < 4 || p[0] != 0xFF || p[1] != 0xD8)
        return layout;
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
                return layout;
            code = p[i++];
        }
        if (code == 0xD9) {
            layout.complete = true;
            return layout;
        }
        if (code == 0x01 || (code >= 0xD0 && code <= 0xD7))
            continue; // markers without a segment
        if (i + 2 > n)
            return layout;
        const qsizetype length = qFromBigEndian<quint16>(p + i);
        if (length < 2 || i + length > n)
            return layout;
        const uchar* segment = p + i + 2;
        const bool isFrame =
            code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
        if (isFrame && !layout.frame && length >= 8) {
            layout.frame = true;
            layout.progressive = (code & 3) == 2;
            layout.height = qFromBigEndian<quint16>(segment + 1);
            layout.width = qFromBigEndian<quint16>(segment + 3);
            layout.components = qMin<int>(segment[5], int(length - 8) / 3);
            layout.coefficientBytes =
                coefficientBytes(layout.width, layout.height, segment + 6, layout.components);
        } else if (code == 0xDA && length >= 3) {
            if (layout.scans++ == 0)
                layout.firstScanComponents = segment[0];
        }
        i += length;
    }
}

bool recognise(QByteArrayView data) {
    return data.startsWith("\xFF\xD8\xFF");
}

Check beforeReader(QByteArray&) {
    return std::nullopt;
}

// Qt's reader takes the size from the frame header too, but only once it has read the markers
// before it; the walk reads it without the decoder.
AnnouncedSize announcedSize(QByteArrayView data) {
    const JpegLayout layout = jpegLayout(data);
    return layout.frame ? AnnouncedSize{layout.width, layout.height} : AnnouncedSize{};
}

Check beforeDecoding(QByteArrayView data, AnnouncedSize size, QImageReader& reader) {
    const JpegLayout layout = jpegLayout(data);
    if (!layout.complete || !layout.frame || layout.scans == 0)
        return unreadable();
    if (layout.scans > kMaxJpegScans)
        return tooCostly();
    // The picture, a turned copy of it when the file asks to be turned, and the decoder's
    // coefficients when it must keep them all until the last scan.
    const qint64 pictureBytes = size.width * size.height * 4;
    const qint64 copies = reader.transformation() == QImageIOHandler::TransformationNone ? 1 : 2;
    const qint64 needed =
        pictureBytes * copies + (layout.multiScan() ? layout.coefficientBytes : 0);
    if (needed > kMaxDecodeBytes)
        return tooLarge(size);
    return std::nullopt;
}

} // namespace

const PictureFormat kJpegFormat{"jpeg", recognise, beforeReader, announcedSize, beforeDecoding};
