#include "workflow/picture_loader.h"

#include "registration/canvas_geometry.h"

#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QStringList>
#include <QtEndian>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>
#include <unistd.h>

namespace {

// Decoding allocation limit in MB: the largest accepted picture at 4 bytes a pixel.
constexpr int kDecodeLimitMb = int(kMaxPicturePixels * 4 / (1024 * 1024));

std::atomic<DecodeReadHook> readHook{nullptr};

LoadedPicture failure(QString message) {
    return {QImage(), std::move(message), QSize()};
}

LoadedPicture missingFile() {
    return failure(QStringLiteral("Impossible de lire ce fichier\u00a0: il est introuvable."));
}

LoadedPicture forbiddenFile() {
    return failure(QStringLiteral("Impossible d'ouvrir ce fichier\u00a0: vous n'avez pas le droit "
                                  "de le lire."));
}

LoadedPicture unreadableFile() {
    return failure(QStringLiteral("Impossible de lire ce fichier\u00a0: ce n'est pas une image "
                                  "JPEG, BMP ou GIF lisible."));
}

LoadedPicture tooBigFile() {
    return failure(QStringLiteral("Ce fichier est trop gros pour servir de carte\u00a0: une carte "
                                  "ne doit pas dépasser %1\u00a0Mo.")
                       .arg(kMaxFileBytes >> 20));
}

LoadedPicture tooCostlyPicture() {
    return failure(QStringLiteral("Cette image demande trop de calcul pour servir de carte."));
}

LoadedPicture cancelled() {
    return failure(cancelledLoadMessage());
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

bool isCancelled(const std::atomic<bool>* cancel) {
    return cancel && cancel->load(std::memory_order_relaxed);
}

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

const uchar* bytesOf(QByteArrayView data) {
    return reinterpret_cast<const uchar*>(data.data());
}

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

// The formats read, told by their first bytes; each is checked here for a cut file.
QByteArray formatOf(QByteArrayView data) {
    if (data.startsWith("\xFF\xD8\xFF"))
        return "jpeg";
    if (data.startsWith("\x89PNG\r\n\x1A\n"))
        return "png";
    if (data.startsWith("GIF87a") || data.startsWith("GIF89a"))
        return "gif";
    if (data.startsWith("BM"))
        return "bmp";
    return {};
}

// The decoder's source: the file's bytes, which stop flowing once the load is cancelled or has
// used its processor time, so that every decoder ends soon after. Not a QBuffer: Qt's JPEG
// reader takes a QBuffer's bytes directly, around the device's reads.
class GuardedSource : public QIODevice {
public:
    enum class Stop { None, Cancelled, TooSlow };

    GuardedSource(const QByteArray& bytes, const std::atomic<bool>* cancel)
        : bytes_(bytes), cancel_(cancel), start_(threadSeconds()) {
        open(QIODevice::ReadOnly);
    }
    Stop stop() const { return stop_; }
    qint64 size() const override { return bytes_.size(); }
    bool seek(qint64 position) override {
        if (position < 0 || position > bytes_.size() || !QIODevice::seek(position))
            return false;
        at_ = position;
        return true;
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        if (const DecodeReadHook hook = readHook.load())
            hook();
        if (stop_ == Stop::None) {
            if (isCancelled(cancel_))
                stop_ = Stop::Cancelled;
            else if (threadSeconds() - start_ > kMaxDecodeSeconds)
                stop_ = Stop::TooSlow;
        }
        if (stop_ != Stop::None)
            return -1;
        const qint64 count = qMin(maxSize, bytes_.size() - at_);
        memcpy(data, bytes_.constData() + at_, size_t(count));
        at_ += count;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const QByteArray& bytes_;
    const std::atomic<bool>* cancel_;
    double start_;
    qint64 at_ = 0;
    Stop stop_ = Stop::None;
};

} // namespace

QString cancelledLoadMessage() {
    return QStringLiteral("Chargement annulé.");
}

void setDecodeReadHook(DecodeReadHook hook) {
    readHook.store(hook);
}

LoadedPicture decodePicture(const QByteArray& bytes, const std::atomic<bool>* cancel) {
    const QByteArray format = formatOf(bytes);
    if (format.isEmpty())
        return unreadableFile();
    // Before the decoder reads even the header: it allocates the chunks it meets there too.
    if (format == "png" && !pngIsComplete(bytes))
        return unreadableFile();

    // The size the header announces, checked before any decoding. Qt's BMP reader refuses a
    // very large header outright without telling its size, and Qt's GIF reader announces its
    // first frame's size but draws on the whole logical screen, so both headers are read here.
    const std::optional<BmpHeader> bmp = format == "bmp" ? bmpHeader(bytes) : std::nullopt;
    if (format == "bmp" && !bmp)
        return unreadableFile();
    const JpegLayout jpeg = format == "jpeg" ? jpegLayout(bytes) : JpegLayout();
    if (format == "gif" && bytes.size() >= 10) {
        const qint64 screenWidth = qFromLittleEndian<quint16>(bytesOf(bytes) + 6);
        const qint64 screenHeight = qFromLittleEndian<quint16>(bytesOf(bytes) + 8);
        if (tooLarge(screenWidth, screenHeight) || screenWidth * screenHeight > kMaxGifPixels)
            return tooLargePicture(screenWidth, screenHeight);
    }

    GuardedSource source(bytes, cancel);
    QImageReader::setAllocationLimit(kDecodeLimitMb);
    QImageReader reader(&source, format);
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(true);
    const QSize announced = reader.size();
    const qint64 width = bmp ? bmp->width : jpeg.frame ? jpeg.width : announced.width();
    const qint64 height = bmp ? bmp->height : jpeg.frame ? jpeg.height : announced.height();
    if (tooLarge(width, height))
        return tooLargePicture(width, height);
    if (format == "jpeg") {
        if (!jpeg.complete || !jpeg.frame || jpeg.scans == 0)
            return unreadableFile();
        if (jpeg.scans > kMaxJpegScans)
            return tooCostlyPicture();
        // The picture, a turned copy of it when the file asks to be turned, and the decoder's
        // coefficients when it must keep them all until the last scan.
        const qint64 pictureBytes = width * height * 4;
        const qint64 copies =
            reader.transformation() == QImageIOHandler::TransformationNone ? 1 : 2;
        const qint64 needed =
            pictureBytes * copies + (jpeg.multiScan() ? jpeg.coefficientBytes : 0);
        if (needed > kMaxDecodeBytes)
            return tooLargePicture(width, height);
    }
    if ((format == "gif" && !gifIsSound(bytes)) || (bmp && !bmpIsComplete(*bmp, bytes)))
        return unreadableFile();
    if (!reader.canRead())
        return unreadableFile();

    QImage image = reader.read();
    if (source.stop() == GuardedSource::Stop::Cancelled || isCancelled(cancel))
        return cancelled();
    if (source.stop() == GuardedSource::Stop::TooSlow)
        return tooCostlyPicture();
    if (image.isNull())
        return unreadableFile();
    if (tooLarge(image.width(), image.height()))
        return tooLargePicture(image.width(), image.height());

    // Only what a map box shows is kept.
    const QSize fullSize = image.size();
    if (image.width() > reg::kMapWidth || image.height() > reg::kMapHeight)
        image = image.copy(0, 0, qMin(image.width(), reg::kMapWidth),
                           qMin(image.height(), reg::kMapHeight));
    return {image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                          : QImage::Format_RGB32),
            QString(), fullSize};
}

LoadedPicture loadPictureFile(const QString& path, const std::atomic<bool>* cancel) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return missingFile();
    if (!info.isFile())
        return unreadableFile();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (::access(QFile::encodeName(path).constData(), R_OK) != 0 && errno == EACCES)
            return forbiddenFile();
        return unreadableFile();
    }
    if (file.size() > kMaxFileBytes)
        return tooBigFile();

    // Read once, in pieces so that a cancel is heard on a slow disk. The file may change while
    // it is read: whatever it holds then is checked like any other content.
    QByteArray bytes;
    constexpr qint64 kPiece = qint64(1) << 20;
    bytes.reserve(file.size() + 1);
    for (;;) {
        if (isCancelled(cancel))
            return cancelled();
        const QByteArray piece = file.read(kPiece);
        if (piece.isEmpty())
            break;
        bytes.append(piece);
        if (bytes.size() > kMaxFileBytes)
            return tooBigFile();
    }
    if (file.error() != QFileDevice::NoError)
        return unreadableFile();
    file.close();
    return decodePicture(bytes, cancel);
}
