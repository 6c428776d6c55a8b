#include "gif_file.h"
#include "surface/surface.h"
#include "workflow/picture_loader.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>
#include <atomic>
#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const QString kUnreadable = QStringLiteral(
    "Impossible de lire ce fichier\u00a0: ce n'est pas une image JPEG, PNG, BMP ou GIF lisible.");
const QString kMissing = QStringLiteral("Impossible de lire ce fichier\u00a0: il est introuvable.");

const QString kForbidden =
    QStringLiteral("Impossible d'ouvrir ce fichier\u00a0: vous n'avez pas le droit de le lire.");
const QString kTooBigFile = QStringLiteral("Ce fichier est trop gros pour servir de carte\u00a0: "
                                           "une carte ne doit pas dépasser 64\u00a0Mo.");
const QString kTooCostly =
    QStringLiteral("Cette image demande trop de calcul pour servir de carte.");

QString tooLarge(int width, int height) {
    return QStringLiteral("Cette image est trop grande (%1\u00a0×\u00a0%2 pixels) pour servir de "
                          "carte.")
        .arg(width)
        .arg(height);
}

constexpr QRgb kRed = 0xFFE02020, kGreen = 0xFF20C040, kBlue = 0xFF2040E0, kYellow = 0xFFF0E020;

// A picture in four flat quadrants, red, green / blue, yellow, so that probes near the corners
// show orientation, offset and size at once.
QImage quadrants(int width, int height, QImage::Format format = QImage::Format_RGB32) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    const int w = width / 2, h = height / 2;
    painter.fillRect(0, 0, w, h, QColor::fromRgb(kRed));
    painter.fillRect(w, 0, width - w, h, QColor::fromRgb(kGreen));
    painter.fillRect(0, h, w, height - h, QColor::fromRgb(kBlue));
    painter.fillRect(w, h, width - w, height - h, QColor::fromRgb(kYellow));
    painter.end();
    return image.convertToFormat(format);
}

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(100);
    EXPECT_TRUE(writer.write(image)) << format;
    return bytes;
}

// 2 x 2 blocks of palette indices 0..3 over a 4 x 4 picture.
const std::vector<uchar> kGifBlocks = {0, 0, 1, 1, 0, 0, 1, 1, 2, 2, 3, 3, 2, 2, 3, 3};

QByteArray paletteGif() {
    return gif(4, 4, {kRed, kGreen, kBlue, kYellow}, {kGifBlocks});
}

// Cut in the middle of the first scan's coded data.
QByteArray jpegCutInScan(const QByteArray& jpeg) {
    const qsizetype scan = jpeg.indexOf("\xFF\xDA");
    return jpeg.left((scan + jpeg.size()) / 2);
}

// The JPEG with its frame header (baseline or progressive) made to announce another size.
QByteArray announcing(QByteArray jpeg, int width, int height) {
    qsizetype frame = jpeg.indexOf("\xFF\xC0");
    if (frame < 0)
        frame = jpeg.indexOf("\xFF\xC2");
    EXPECT_GE(frame, 0);
    qToBigEndian<quint16>(quint16(height), jpeg.data() + frame + 5);
    qToBigEndian<quint16>(quint16(width), jpeg.data() + frame + 7);
    return jpeg;
}

// The frame header of a JPEG written by Qt, made to announce another size.
QByteArray jpegAnnouncing(int width, int height) {
    return announcing(encoded(quadrants(16, 16), "jpeg"), width, height);
}

// The same with its one scan cut down to the first of its three components: the decoder keeps
// every coefficient of the picture for the scans of the others.
QByteArray jpegWithAPartialScanAnnouncing(int width, int height) {
    QByteArray jpeg = jpegAnnouncing(width, height);
    const qsizetype scan = jpeg.indexOf("\xFF\xDA");
    const qsizetype length = qFromBigEndian<quint16>(jpeg.constData() + scan + 2);
    EXPECT_EQ(jpeg[scan + 4], 3) << "components in the scan";
    // Marker, length, one component (its id and tables), then the scan's last three bytes.
    const QByteArray oneComponent = QByteArray("\xFF\xDA\0\x08\x01", 5) + jpeg.mid(scan + 5, 2) +
                                    jpeg.mid(scan + 2 + length - 3, 3);
    return jpeg.replace(scan, 2 + length, oneComponent);
}

QByteArray progressiveJpeg(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    EXPECT_TRUE(writer.write(image));
    return bytes;
}

// A progressive JPEG with `count` scans, its last scan repeated: the decoder walks the whole
// picture once per scan (and warns of refinements that shift the colours a little).
QByteArray jpegWithScans(int count) {
    const QByteArray jpeg = progressiveJpeg(quadrants(16, 16));
    const qsizetype lastScan = jpeg.lastIndexOf("\xFF\xDA");
    const QByteArray scan = jpeg.mid(lastScan, jpeg.size() - 2 - lastScan);
    return jpeg.chopped(2) + scan.repeated(count - jpeg.count("\xFF\xDA")) + "\xFF\xD9";
}

// A progressive JPEG whose frame header announces another size: the decoder would keep every
// coefficient of that size until the last scan.
QByteArray progressiveJpegAnnouncing(int width, int height) {
    return announcing(progressiveJpeg(quadrants(16, 16)), width, height);
}

// A GIF whose logical screen is larger than its only frame.
QByteArray gifOnAScreenOf(int width, int height) {
    QByteArray bytes = gif(4, 4, {kRed, kGreen, kBlue, kYellow}, {kGifBlocks});
    qToLittleEndian<quint16>(quint16(width), bytes.data() + 6);
    qToLittleEndian<quint16>(quint16(height), bytes.data() + 8);
    return bytes;
}

// The same with its frame placed at (left, top) of the screen.
QByteArray gifFrameAt(int screenWidth, int screenHeight, int left, int top) {
    QByteArray bytes = gifOnAScreenOf(screenWidth, screenHeight);
    // After the screen, its palette and the frame's control block.
    constexpr qsizetype kFrame = 13 + 4 * 3 + 8;
    EXPECT_EQ(bytes[kFrame], '\x2C') << "the frame's descriptor";
    qToLittleEndian<quint16>(quint16(left), bytes.data() + kFrame + 1);
    qToLittleEndian<quint16>(quint16(top), bytes.data() + kFrame + 3);
    return bytes;
}

void appendLittleEndian(QByteArray& out, quint32 value, int size) {
    for (int i = 0; i < size; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// A BMP with a 40-byte header, then `tables` (colour masks, or a palette whose entries are its
// colours used) and `pixels`, which the header announces at `pixelOffset` (by default right
// after the tables).
QByteArray bmpFile(int width, int height, int bits, quint32 compression, const QByteArray& tables,
                   const QByteArray& pixels, qint64 pixelOffset = -1) {
    QByteArray out("BM");
    const qint64 afterTables = 54 + tables.size();
    appendLittleEndian(out, quint32(afterTables + pixels.size()), 4);
    appendLittleEndian(out, 0, 4);
    appendLittleEndian(out, quint32(pixelOffset >= 0 ? pixelOffset : afterTables), 4);
    for (quint32 v : {40u, quint32(width), quint32(height)})
        appendLittleEndian(out, v, 4);
    appendLittleEndian(out, 1, 2);
    appendLittleEndian(out, quint32(bits), 2);
    const quint32 colours = bits <= 8 ? quint32(tables.size() / 4) : 0;
    for (quint32 v : {compression, quint32(pixels.size()), 2835u, 2835u, colours, 0u})
        appendLittleEndian(out, v, 4);
    return out + tables + pixels;
}

const QByteArray kEndOfRow("\0\0", 2), kEndOfPicture("\0\1", 2);

// `count` rows of the run-length codes `row`, each ended by its end-of-row code.
QByteArray rows(const QByteArray& row, int count) {
    return (row + kEndOfRow).repeated(count);
}

// A run-length coded BMP of 8 or 4 bits a pixel, palette red (0) and blue (1), of the codes
// `data`, with its size field.
QByteArray runLengthBmp(int bits, int width, int height, const QByteArray& data) {
    QByteArray palette; // blue, green, red, 0
    appendLittleEndian(palette, qRgb(0xE0, 0x20, 0x20) & 0xFFFFFF, 4);
    appendLittleEndian(palette, qRgb(0x20, 0x40, 0xE0) & 0xFFFFFF, 4);
    return bmpFile(width, height, bits, bits == 8 ? 1 : 2, palette, data);
}

// A 32-bit BMP of `image` whose colour masks follow its 40-byte header, its pixels announced at
// `pixelOffset` (by default right after the masks, 66).
QByteArray bitFieldBmp(const QImage& image, qint64 pixelOffset = -1) {
    QByteArray masks, pixels;
    for (quint32 mask : {0xFF0000u, 0xFF00u, 0xFFu})
        appendLittleEndian(masks, mask, 4);
    for (int y = image.height() - 1; y >= 0; --y)
        for (int x = 0; x < image.width(); ++x)
            appendLittleEndian(pixels, image.pixel(x, y) & 0xFFFFFF, 4);
    return bmpFile(image.width(), image.height(), 32, 3, masks, pixels, pixelOffset);
}

QByteArray codes(std::initializer_list<uchar> bytes) {
    QByteArray out;
    for (uchar b : bytes)
        out.append(char(b));
    return out;
}

// An 8-bit run-length coded BMP, each row a red run then a blue run.
QByteArray rle8Bmp(int width, int height) {
    return runLengthBmp(8, width, height,
                        rows(codes({uchar(width / 2), 0, uchar(width - width / 2), 1}), height) +
                            kEndOfPicture);
}

// Cut in the middle of its codes, with a size field of 0 ("not given").
QByteArray rle8BmpCutWithoutSize() {
    QByteArray bmp = rle8Bmp(40, 30);
    qToLittleEndian<quint32>(0, bmp.data() + 34);
    return bmp.left(62 + (bmp.size() - 62) / 2);
}

QByteArray xbm(int width, int height) {
    return QStringLiteral("#define carte_width %1\n#define carte_height %2\n"
                          "static char carte_bits[] = {0x00};\n")
        .arg(width)
        .arg(height)
        .toLatin1();
}

// A small BMP whose header announces another size.
QByteArray bmpAnnouncing(int width, int height) {
    QByteArray bmp = encoded(quadrants(8, 8), "bmp");
    qToLittleEndian<qint32>(width, bmp.data() + 18);
    qToLittleEndian<qint32>(height, bmp.data() + 22);
    return bmp;
}

// A PNG chunk with its checksum: the decoder drops an ancillary chunk whose checksum is wrong.
QByteArray pngChunk(const char* type, const QByteArray& data) {
    QByteArray chunk;
    chunk.resize(4);
    qToBigEndian<quint32>(quint32(data.size()), chunk.data());
    chunk.append(type, 4).append(data);
    quint32 crc = 0xFFFFFFFF;
    for (qsizetype i = 4; i < chunk.size(); ++i) {
        crc ^= uchar(chunk[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    QByteArray sum(4, '\0');
    qToBigEndian<quint32>(~crc, sum.data());
    return chunk + sum;
}

// A zlib stream, as PNG chunks hold them (qCompress puts the length before it).
QByteArray zlibStream(const QByteArray& data) {
    return qCompress(data).mid(4);
}

const QByteArray kPngSignature("\x89PNG\r\n\x1A\n", 8);

// The header chunk of a PNG of `bits` bits a sample in the given colour type.
QByteArray pngHeader(int width, int height, int bits, int colourType) {
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(quint32(width), header.data());
    qToBigEndian<quint32>(quint32(height), header.data() + 4);
    header[8] = char(bits);
    header[9] = char(colourType);
    return pngChunk("IHDR", header);
}

// A black, opaque 16-bit grey and alpha PNG: Qt decodes it at 8 bytes a pixel.
QByteArray sixteenBitPng(int width, int height) {
    QByteArray row(1 + qsizetype(width) * 4, '\0'); // no filter, then grey 0, alpha 0xFFFF
    for (qsizetype x = 0; x < width; ++x)
        row[1 + 4 * x + 2] = row[1 + 4 * x + 3] = char(0xFF);
    return kPngSignature + pngHeader(width, height, 16, 4) +
           pngChunk("IDAT", zlibStream(row.repeated(height))) + pngChunk("IEND", {});
}

// An end chunk without its checksum, as some writers leave it.
const QByteArray kEndWithoutChecksum("\0\0\0\0IEND", 8);

// A 4 x 4 PNG of 8-bit palette indices in kGifBlocks' 2 x 2 blocks, palette red, green, blue,
// yellow, with the `ancillary` chunks between its palette and its data, and `end` last.
QByteArray palettePng(const std::vector<QByteArray>& ancillary,
                      const QByteArray& end = pngChunk("IEND", {})) {
    QByteArray palette, pixels;
    for (const QRgb c : {kRed, kGreen, kBlue, kYellow})
        palette.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
    for (int y = 0; y < 4; ++y) {
        pixels.append('\0'); // no filter
        for (int x = 0; x < 4; ++x)
            pixels.append(char(kGifBlocks[4 * y + x]));
    }
    QByteArray png = kPngSignature + pngHeader(4, 4, 8, 3) + pngChunk("PLTE", palette);
    for (const QByteArray& chunk : ancillary)
        png += chunk;
    return png + pngChunk("IDAT", zlibStream(pixels)) + end;
}

// Palette entry 0 (red) fully transparent, the others opaque.
const QByteArray kFirstEntryTransparent = pngChunk("tRNS", QByteArray(1, '\0'));
const QByteArray kTitle = pngChunk("tEXt", QByteArray("Title\0carte", 11));

// A PNG whose text chunks say a great deal.
QByteArray pngWithTexts() {
    QImage image = quadrants(20, 20);
    image.setText(QStringLiteral("Description"), QStringLiteral("carte ").repeated(2000));
    image.setText(QStringLiteral("Auteur"), QStringLiteral("quelqu'un"));
    return encoded(image, "png");
}

// An 8-bit BMP with a full palette, whose pixel data is announced 16 bytes into that palette:
// there the file holds whole rows (or run-length codes for whole rows), written over the
// palette. Qt's reader, which never goes back, would read them from after the palette, where
// the file ends (or says "end of picture" at once).
QByteArray bmpWithPixelsInItsPalette(bool runLength) {
    constexpr int kSide = 8;
    constexpr qsizetype kPalette = 54, kPixels = kPalette + 16;
    QByteArray pixels = runLength ? QByteArray("\x08\x07\0\0", 4).repeated(kSide) + "\0\1"
                                  : QByteArray(kSide * kSide, '\7');
    QByteArray bmp(kPalette + 256 * 4, '\0');
    bmp.replace(0, 2, "BM");
    for (int i = 0; i < 256; ++i)
        bmp[kPalette + 4 * i] = bmp[kPalette + 4 * i + 1] = bmp[kPalette + 4 * i + 2] = char(i);
    bmp.replace(kPixels, pixels.size(), pixels);
    if (runLength)
        bmp.append("\0\1", 2);
    else
        bmp.truncate(kPixels + pixels.size());
    qToLittleEndian<quint32>(quint32(bmp.size()), bmp.data() + 2);
    qToLittleEndian<quint32>(quint32(kPixels), bmp.data() + 10);
    qToLittleEndian<quint32>(40, bmp.data() + 14);
    qToLittleEndian<qint32>(kSide, bmp.data() + 18);
    qToLittleEndian<qint32>(kSide, bmp.data() + 22);
    qToLittleEndian<quint16>(1, bmp.data() + 26);
    qToLittleEndian<quint16>(8, bmp.data() + 28);
    qToLittleEndian<quint32>(runLength ? 1 : 0, bmp.data() + 30);
    return bmp;
}

// A valid 1 x 1 grey TIFF, a picture format the loader has no reader for.
QByteArray tiff() {
    QByteArray out("II*\0\x08\0\0\0", 8);
    const auto le = [&](quint32 v, int size) { appendLittleEndian(out, v, size); };
    const std::vector<std::pair<int, quint32>> entries = {{256, 1}, {257, 1},   {258, 8}, {259, 1},
                                                          {262, 1}, {273, 110}, {278, 1}, {279, 1}};
    le(quint32(entries.size()), 2);
    for (auto [tag, value] : entries) {
        le(quint32(tag), 2);
        le(3, 2); // SHORT
        le(1, 4);
        le(value, 4);
    }
    le(0, 4); // no further directory
    out.append('\x80');
    return out;
}

// A CMYK JPEG as image editors write it (Adobe marker, inverted YCCK), 16 x 8: the left half
// is RGB (200, 120, 40), the right half (30, 90, 160).
const unsigned char kCmykJpeg[] = {
    0xff, 0xd8, 0xff, 0xee, 0x00, 0x0e, 0x41, 0x64, 0x6f, 0x62, 0x65, 0x00, 0x64, 0x00, 0x00, 0x00,
    0x00, 0x02, 0xff, 0xdb, 0x00, 0x43, 0x00, 0x02, 0x01, 0x01, 0x01, 0x01, 0x01, 0x02, 0x01, 0x01,
    0x01, 0x02, 0x02, 0x02, 0x02, 0x02, 0x04, 0x03, 0x02, 0x02, 0x02, 0x02, 0x05, 0x04, 0x04, 0x03,
    0x04, 0x06, 0x05, 0x06, 0x06, 0x06, 0x05, 0x06, 0x06, 0x06, 0x07, 0x09, 0x08, 0x06, 0x07, 0x09,
    0x07, 0x06, 0x06, 0x08, 0x0b, 0x08, 0x09, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x06, 0x08, 0x0b, 0x0c,
    0x0b, 0x0a, 0x0c, 0x09, 0x0a, 0x0a, 0x0a, 0xff, 0xdb, 0x00, 0x43, 0x01, 0x02, 0x02, 0x02, 0x02,
    0x02, 0x02, 0x05, 0x03, 0x03, 0x05, 0x0a, 0x07, 0x06, 0x07, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a,
    0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a,
    0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a,
    0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0xff, 0xc0, 0x00, 0x14,
    0x08, 0x00, 0x08, 0x00, 0x10, 0x04, 0x01, 0x11, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01, 0x04,
    0x11, 0x00, 0xff, 0xc4, 0x00, 0x15, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x09, 0xff, 0xc4, 0x00, 0x14, 0x10, 0x01, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff,
    0xc4, 0x00, 0x16, 0x01, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x09, 0x08, 0x0a, 0xff, 0xc4, 0x00, 0x14, 0x11, 0x01, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0xda, 0x00,
    0x0e, 0x04, 0x01, 0x00, 0x02, 0x11, 0x03, 0x11, 0x04, 0x00, 0x00, 0x3f, 0x00, 0x25, 0x91, 0x04,
    0x26, 0xa4, 0x05, 0xa3, 0x39, 0xe7, 0x40, 0x5f, 0x7f, 0xff, 0xd9};

struct Probe {
    QPoint at;
    QRgb colour; // with its alpha
};

using Content = std::function<QByteArray()>; // none: the file does not exist

struct FileCase {
    std::string name;
    QString fileName;
    Content content;
    QString error; // empty: the file loads as below
    QSize size;
    QImage::Format format;
    std::vector<Probe> probes;
    int tolerance;           // per channel, for lossy files
    QByteArray readerNeeded; // a format Qt must not read for the case to hold
};

FileCase loads(std::string name, QString fileName, Content content, QSize size,
               std::vector<Probe> probes, int tolerance = 0,
               QImage::Format format = QImage::Format_RGB32) {
    return {std::move(name), std::move(fileName), std::move(content), QString(),   size,
            format,          std::move(probes),   tolerance,          QByteArray()};
}

FileCase refused(std::string name, QString fileName, Content content, QString error,
                 QByteArray readerNeeded = {}) {
    return {std::move(name),
            std::move(fileName),
            std::move(content),
            std::move(error),
            QSize(),
            QImage::Format_Invalid,
            {},
            0,
            std::move(readerNeeded)};
}

// The corner pixels of a picture in quadrants.
std::vector<Probe> cornerProbes(int width, int height) {
    return {{{0, 0}, kRed},
            {{width - 1, 0}, kGreen},
            {{0, height - 1}, kBlue},
            {{width - 1, height - 1}, kYellow}};
}

std::vector<Probe> quadrantProbes(int width, int height) {
    return {{{2, 2}, kRed},
            {{width - 3, 2}, kGreen},
            {{2, height - 3}, kBlue},
            {{width - 3, height - 3}, kYellow}};
}

QByteArray grayscaleJpeg() {
    QImage gray(16, 8, QImage::Format_Grayscale8);
    for (int y = 0; y < gray.height(); ++y)
        for (int x = 0; x < gray.width(); ++x)
            gray.scanLine(y)[x] = x < 8 ? 64 : 192;
    QByteArray jpeg = encoded(gray, "jpeg");
    QBuffer buffer(&jpeg);
    EXPECT_EQ(QImageReader(&buffer).imageFormat(), QImage::Format_Grayscale8)
        << "the fixture has one component";
    return jpeg;
}

// A JPEG written by Qt with an EXIF block saying the camera was turned: orientation 6, shown
// turned a quarter clockwise. Qt's writer writes no EXIF, so the APP1 segment is built here.
QByteArray jpegWithOrientation6(const QImage& image) {
    QByteArray tiff("II*\0\x08\0\0\0", 8);                 // little-endian, first directory at 8
    tiff.append("\x01\0", 2);                              // one entry
    tiff.append("\x12\x01\x03\0\x01\0\0\0\x06\0\0\0", 12); // Orientation, SHORT, 1, 6
    tiff.append("\0\0\0\0", 4);                            // no further directory
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    segment.append(char((payload.size() + 2) >> 8)).append(char((payload.size() + 2) & 0xFF));
    QByteArray jpeg = encoded(image, "jpeg");
    return jpeg.insert(2, segment + payload);
}

std::vector<FileCase> fileCases() {
    return {
        loads(
            "JpegSmallerThanTheBox", "petite.jpg",
            [] { return encoded(quadrants(300, 200), "jpeg"); }, {300, 200},
            quadrantProbes(300, 200), 8),
        // Only what the box shows is kept.
        loads("BmpLargerThanTheBoxIsCut", "grande.bmp",
              [] { return encoded(quadrants(800, 720), "bmp"); }, {727, 689},
              {{{2, 2}, kRed}, {{724, 2}, kGreen}, {{2, 686}, kBlue}, {{724, 686}, kYellow}}),
        loads(
            "ProgressiveJpeg", "progressive.jpg", [] { return progressiveJpeg(quadrants(40, 30)); },
            {40, 30}, quadrantProbes(40, 30), 8),
        loads("RunLengthBmp", "rle.bmp", [] { return rle8Bmp(40, 30); }, {40, 30},
              {{{1, 1}, 0xFFE02020}, {{38, 28}, 0xFF2040E0}}),
        // Literal runs of an odd length of bytes are padded to an even one.
        loads("RunLength8BmpWithAnOddLiteralRun", "rle.bmp",
              [] {
                  return runLengthBmp(8, 6, 4,
                                      rows(codes({0, 3, 0, 1, 0, 0, 3, 1}), 4) + kEndOfPicture);
              },
              {6, 4},
              {{{0, 0}, 0xFFE02020},
               {{1, 0}, 0xFF2040E0},
               {{2, 3}, 0xFFE02020},
               {{5, 3}, 0xFF2040E0}}),
        loads("RunLength4BmpWithOddLiteralRuns", "rle.bmp",
              [] {
                  return runLengthBmp(
                      4, 8, 4,
                      rows(codes({0, 5, 0x01, 0x01, 0x00, 0, 0, 3, 0x11, 0x10}), 4) +
                          kEndOfPicture);
              },
              {8, 4},
              {{{0, 0}, 0xFFE02020},
               {{1, 0}, 0xFF2040E0},
               {{4, 3}, 0xFFE02020},
               {{5, 3}, 0xFF2040E0},
               {{7, 3}, 0xFF2040E0}}),
        loads(
            "PaletteBmp", "palette.bmp",
            [] { return encoded(quadrants(10, 10, QImage::Format_Indexed8), "bmp"); }, {10, 10},
            quadrantProbes(10, 10)),
        loads("PaletteGif", "carte.gif", paletteGif, {4, 4},
              {{{0, 0}, kRed}, {{3, 0}, kGreen}, {{0, 3}, kBlue}, {{3, 3}, kYellow}}),
        loads(
            "TransparentGifKeepsItsAlpha", "transparente.gif",
            [] {
                return gif(4, 4, {kRed, kGreen, kBlue, kYellow}, {kGifBlocks}, 0);
            },
            {4, 4}, {{{1, 1}, 0x00000000}, {{2, 1}, kGreen}, {{3, 3}, kYellow}}, 0,
            QImage::Format_ARGB32),
        loads("AnimatedGifGivesItsFirstFrame", "anime.gif",
              [] {
                  return gif(4, 4, {kRed, kGreen, kBlue, kYellow},
                             {std::vector<uchar>(16, 0), std::vector<uchar>(16, 2)});
              },
              {4, 4}, {{{0, 0}, kRed}, {{3, 3}, kRed}}),
        loads("GrayscaleJpeg", "gris.jpg", grayscaleJpeg, {16, 8},
              {{{2, 4}, 0xFF404040}, {{13, 4}, 0xFFC0C0C0}}, 3),
        loads(
            "CmykJpeg", "cmjn.jpg",
            [] { return QByteArray(reinterpret_cast<const char*>(kCmykJpeg), sizeof kCmykJpeg); },
            {16, 8}, {{{2, 4}, qRgb(200, 120, 40)}, {{13, 4}, qRgb(30, 90, 160)}}, 4),
        loads(
            "ExifOrientationSixIsTurnedClockwise", "photo.jpg",
            [] { return jpegWithOrientation6(quadrants(32, 16)); }, {16, 32},
            {{{2, 2}, kBlue}, {{13, 2}, kRed}, {{2, 29}, kYellow}, {{13, 29}, kGreen}}, 8),
        loads(
            "PngNamedJpgIsReadByContent", "carte.jpg",
            [] { return encoded(quadrants(20, 20), "png"); }, {20, 20}, quadrantProbes(20, 20)),
        loads(
            "BmpNamedGifIsReadByContent", "carte.gif",
            [] { return encoded(quadrants(20, 20), "bmp"); }, {20, 20}, quadrantProbes(20, 20)),
        // Texts are neither inflated nor kept; 16-bit samples take 8 bytes a pixel to decode.
        loads("PngWithTextsKeepsNone", "textes.png", pngWithTexts, {20, 20},
              quadrantProbes(20, 20)),
        loads(
            "SixteenBitPngOverFourBytesAPixelBudget", "seize.png",
            [] { return sixteenBitPng(5800, 5800); }, {727, 689},
            {{{0, 0}, 0xFF000000}, {{726, 688}, 0xFF000000}}, 0, QImage::Format_ARGB32),

        refused("MissingFile", "absente.jpg", nullptr, kMissing),
        refused(
            "EmptyFile", "vide.jpg", [] { return QByteArray(); }, kUnreadable),
        refused(
            "TextNamedGif", "texte.gif", [] { return QByteArray("Ceci n'est pas une image.\n"); },
            kUnreadable),
        refused(
            "TruncatedJpeg", "coupee.jpg",
            [] { return jpegCutInScan(encoded(quadrants(64, 64), "jpeg")); }, kUnreadable),
        // 3 pixels of 3 bytes a row, padded to 12: 4 bytes short is a row short.
        refused(
            "BmpWithPaddedRowsCutShort", "coupee.bmp",
            [] { return encoded(quadrants(3, 8), "bmp").chopped(4); }, kUnreadable),
        refused(
            "TruncatedBmp", "coupee.bmp",
            [] { return encoded(quadrants(64, 64), "bmp").chopped(100); }, kUnreadable),
        refused(
            "TruncatedGif", "coupee.gif", [] { return paletteGif().chopped(6); }, kUnreadable),
        refused("UnsupportedTiff", "scan.tif", tiff, kUnreadable, "tiff"),
        refused(
            "TruncatedPng", "coupee.png",
            [] { return encoded(quadrants(64, 64), "png").chopped(30); }, kUnreadable),
        refused("RunLengthBmpCutWithoutSizeField", "coupee.bmp", rle8BmpCutWithoutSize,
                kUnreadable),
        refused(
            "RunLengthBmpWithAJump", "saut.bmp",
            [] {
                QByteArray bmp = rle8Bmp(40, 30);
                return bmp.replace(62, 4, QByteArray("\0\2\x14\0", 4)); // jump 20 columns
            },
            kUnreadable),
        refused(
            "TextStartingWithBm", "texte.bmp",
            [] { return QByteArray("BMW ou vélo\u00a0? Le vélo, pour traverser la carte.\n"); },
            kUnreadable),
        refused(
            "BmpPixelsAnnouncedInsideItsPalette", "palette.bmp",
            [] { return bmpWithPixelsInItsPalette(false); }, kUnreadable),
        refused(
            "RunLengthBmpCodesAnnouncedInsideItsPalette", "palette.bmp",
            [] { return bmpWithPixelsInItsPalette(true); }, kUnreadable),
        refused(
            "XbmNamedJpg", "carte.jpg", [] { return xbm(4000, 4000); }, kUnreadable),
        loads(
            "JpegWithTheMostScans", "balayages.jpg", [] { return jpegWithScans(kMaxJpegScans); },
            {16, 16}, quadrantProbes(16, 16), 24),
        refused(
            "JpegWithTooManyScans", "balayages.jpg",
            [] { return jpegWithScans(kMaxJpegScans + 1); }, kTooCostly),
        // The picture alone, 225 MB, fits the decode budget; with its coefficients, kept at two
        // bytes each until the last scan (169 MB), it does not.
        refused(
            "ProgressiveJpegOverTheDecodeBudgetByItsCoefficients", "progressive.jpg",
            [] { return progressiveJpegAnnouncing(7500, 7500); }, tooLarge(7500, 7500)),
        refused(
            "ProgressiveJpegHeaderOverTheDecodeBudget", "progressive.jpg",
            [] { return progressiveJpegAnnouncing(8192, 8192); }, tooLarge(8192, 8192)),
        refused(
            "GifScreenLargerThanItsFrame", "ecran.gif", [] { return gifOnAScreenOf(16000, 8000); },
            tooLarge(16000, 8000)),
        refused(
            "GifFrameOffItsScreen", "ecran.gif", [] { return gifOnAScreenOf(4, 2); }, kUnreadable),
        refused(
            "HugeJpegHeader", "enorme.jpg", [] { return jpegAnnouncing(20000, 20000); },
            tooLarge(20000, 20000)),
        refused(
            "HugeBmpHeader", "enorme.bmp", [] { return bmpAnnouncing(30000, 30000); },
            tooLarge(30000, 30000)),
        // At the limits the header passes, and the short file is then refused as cut.
        refused(
            "BmpHeaderAtThePixelLimit", "limite.bmp", [] { return bmpAnnouncing(8192, 8192); },
            kUnreadable),
        refused(
            "BmpHeaderOverThePixelLimit", "limite.bmp", [] { return bmpAnnouncing(8193, 8192); },
            tooLarge(8193, 8192)),
        refused(
            "BmpHeaderAtTheSideLimit", "limite.bmp", [] { return bmpAnnouncing(16384, 16); },
            kUnreadable),
        refused(
            "BmpHeaderOverTheSideLimit", "limite.bmp", [] { return bmpAnnouncing(16, 16385); },
            tooLarge(16, 16385)),

        // Some writers leave out the end chunk's checksum; the chunks dropped before decoding
        // leave the end as written.
        loads(
            "PngEndChunkWithoutChecksum", "sans-somme.png",
            [] { return encoded(quadrants(20, 20), "png").chopped(4); }, {20, 20},
            quadrantProbes(20, 20)),
        loads(
            "PngWithTextsEndChunkWithoutChecksum", "sans-somme.png",
            [] { return pngWithTexts().chopped(4); }, {20, 20}, quadrantProbes(20, 20)),
        loads(
            "PalettePngEndChunkWithoutChecksum", "sans-somme.png",
            [] { return palettePng({kTitle}, kEndWithoutChecksum); }, {4, 4}, cornerProbes(4, 4)),
        // The transparency chunk is kept, alone or among chunks that are dropped.
        loads(
            "PalettePngWithTransparency", "transparente.png",
            [] { return palettePng({kFirstEntryTransparent}); }, {4, 4},
            {{{1, 1}, 0x00000000}, {{2, 1}, kGreen}, {{1, 2}, kBlue}, {{3, 3}, kYellow}}, 0,
            QImage::Format_ARGB32),
        loads(
            "PalettePngWithTransparencyAmongTexts", "transparente.png",
            [] {
                return palettePng({kTitle, kFirstEntryTransparent, kTitle});
            },
            {4, 4}, {{{1, 1}, 0x00000000}, {{2, 1}, kGreen}, {{1, 2}, kBlue}, {{3, 3}, kYellow}}, 0,
            QImage::Format_ARGB32),

        // A run-length BMP may end its last row with the end-of-picture code alone; a row it
        // leaves short is refused.
        loads("RunLength8BmpLastRowEndedByEndOfPicture", "rle.bmp",
              [] {
                  const QByteArray row = codes({3, 0, 3, 1});
                  return runLengthBmp(8, 6, 4, rows(row, 3) + row + kEndOfPicture);
              },
              {6, 4},
              {{{0, 0}, 0xFFE02020},
               {{5, 0}, 0xFF2040E0},
               {{2, 3}, 0xFFE02020},
               {{3, 3}, 0xFF2040E0}}),
        loads("RunLength4BmpLastRowEndedByEndOfPicture", "rle.bmp",
              [] {
                  const QByteArray row = codes({4, 0x00, 4, 0x11});
                  return runLengthBmp(4, 8, 4, rows(row, 3) + row + kEndOfPicture);
              },
              {8, 4},
              {{{0, 0}, 0xFFE02020},
               {{7, 0}, 0xFF2040E0},
               {{3, 3}, 0xFFE02020},
               {{4, 3}, 0xFF2040E0}}),
        refused(
            "RunLengthBmpLastRowLeftShortByEndOfPicture", "rle.bmp",
            [] {
                const QByteArray row = codes({3, 0, 3, 1});
                return runLengthBmp(8, 6, 4, rows(row, 3) + codes({3, 0}) + kEndOfPicture);
            },
            kUnreadable),
        refused(
            "RunLengthBmpEndingARowEarly", "rle.bmp",
            [] {
                return runLengthBmp(8, 6, 4, rows(codes({3, 0, 3, 1}), 3) + kEndOfPicture);
            },
            kUnreadable),

        // The colour masks of a 40-byte header lie between it and the pixels.
        loads(
            "BitFieldBmp", "masques.bmp", [] { return bitFieldBmp(quadrants(4, 4)); }, {4, 4},
            cornerProbes(4, 4)),
        refused(
            "BitFieldBmpPixelsAnnouncedAtItsMasks", "masques.bmp",
            [] { return bitFieldBmp(quadrants(4, 4), 54); }, kUnreadable),
        refused(
            "BitFieldBmpPixelsAnnouncedInsideItsMasks", "masques.bmp",
            [] { return bitFieldBmp(quadrants(4, 4), 62); }, kUnreadable),

        // The first frame lies on the screen, on each side.
        refused(
            "GifFrameWiderThanItsScreen", "ecran.gif", [] { return gifOnAScreenOf(3, 4); },
            kUnreadable),
        refused(
            "GifFrameOffItsScreenToTheRight", "ecran.gif", [] { return gifFrameAt(4, 4, 1, 0); },
            kUnreadable),
        refused(
            "GifFrameOffItsScreenDownward", "ecran.gif", [] { return gifFrameAt(4, 4, 0, 1); },
            kUnreadable),

        // The decode budget: the picture at 4 bytes a pixel (225 MB at 7500 x 7500), its turned
        // copy when the file asks to be turned, the whole-picture coefficients when a scan
        // leaves components for later. One grey picture in one scan fits; with a turned copy
        // (450 MB) or its coefficients (112 MB more) it would not.
        loads("JpegOfOneWholeScanWithinTheDecodeBudget", "grande.jpg",
              [] { return announcing(grayscaleJpeg(), 7500, 7500); }, {727, 689}, {}),
        // The coefficients of three components: 169 MB more.
        refused(
            "JpegWithAPartialScanOverTheDecodeBudgetByItsCoefficients", "partielle.jpg",
            [] { return jpegWithAPartialScanAnnouncing(7500, 7500); }, tooLarge(7500, 7500)),
        refused(
            "TurnedJpegOverTheDecodeBudgetByItsTurnedCopy", "photo.jpg",
            [] { return announcing(jpegWithOrientation6(quadrants(32, 16)), 7000, 7000); },
            tooLarge(7000, 7000)),
        // The refusal names the width first.
        refused(
            "JpegHeaderWiderThanTheSideLimit", "large.jpg",
            [] { return jpegAnnouncing(20000, 100); }, tooLarge(20000, 100)),
        refused(
            "JpegHeaderTallerThanTheSideLimit", "haute.jpg",
            [] { return jpegAnnouncing(100, 20000); }, tooLarge(100, 20000)),
    };
}

void PrintTo(const FileCase& c, std::ostream* out) {
    *out << c.name;
}

// A transparent expected colour only asks for transparency.
bool near(QRgb a, QRgb b, int tolerance) {
    if (qAlpha(b) == 0)
        return qAlpha(a) == 0;
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
           qAbs(qBlue(a) - qBlue(b)) <= tolerance && qAlpha(a) == qAlpha(b);
}

class LoadPictureFile : public testing::TestWithParam<FileCase> {};

TEST_P(LoadPictureFile, GivesThePictureOrAMessage) {
    const FileCase& c = GetParam();
    if (!c.readerNeeded.isEmpty() && QImageReader::supportedImageFormats().contains(c.readerNeeded))
        GTEST_SKIP() << "Qt reads " << c.readerNeeded.constData() << " on this machine";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(c.fileName);
    if (c.content) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray bytes = c.content();
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    const LoadedPicture loaded = loadPictureFile(path);

    EXPECT_EQ(loaded.error.toStdString(), c.error.toStdString());
    if (!c.error.isEmpty()) {
        EXPECT_FALSE(loaded.ok());
        EXPECT_TRUE(loaded.image.isNull());
        return;
    }
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ(loaded.image.size(), c.size);
    EXPECT_EQ(loaded.image.format(), c.format);
    EXPECT_TRUE(loaded.image.textKeys().isEmpty()) << "texts kept with the picture";
    for (const Probe& probe : c.probes)
        EXPECT_TRUE(near(loaded.image.pixel(probe.at), probe.colour, c.tolerance))
            << "at (" << probe.at.x() << ", " << probe.at.y() << "): " << std::hex
            << loaded.image.pixel(probe.at) << ", expected " << probe.colour;
}

INSTANTIATE_TEST_SUITE_P(Files, LoadPictureFile, testing::ValuesIn(fileCases()),
                         [](const testing::TestParamInfo<FileCase>& row) {
                             return row.param.name;
                         });

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_EQ(file.write(bytes), bytes.size());
    return path;
}

// The file is read once up to the cap: a larger one is refused before anything is read, one at
// the cap is read and judged by its content.
TEST(LoadPictureFileLimits, FileSizeIsCappedBeforeReading) {
    QTemporaryDir dir;
    for (const qint64 size : {kMaxFileBytes + 1, kMaxFileBytes}) {
        const QString path = writeFile(dir, QStringLiteral("creuse.jpg"), "\xFF\xD8\xFF\xE0");
        ASSERT_TRUE(QFile::resize(path, size)); // sparse: no disk used
        const LoadedPicture loaded = loadPictureFile(path);
        EXPECT_EQ(loaded.error, size > kMaxFileBytes ? kTooBigFile : kUnreadable) << size;
        EXPECT_TRUE(loaded.image.isNull());
    }
}

TEST(LoadPictureFileLimits, FileWithoutReadPermissionSaysSo) {
    QTemporaryDir dir;
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ReadOther | QFile::ExeOther);
    const QString path =
        writeFile(dir, QStringLiteral("interdite.bmp"), encoded(quadrants(8, 8), "bmp"));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::WriteOwner));
    // In a child process that, when run as root, becomes an ordinary user for whom the
    // permission counts.
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
                std::_Exit(2);
            std::_Exit(loadPictureFile(path).error == kForbidden ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

QString cutPath;
void cutTheFile() {
    QFile::resize(cutPath, 10);
}

// The decoder works on the bytes read at the start: a file cut meanwhile (a copy saving over
// it, a failing disk) cannot take the pages it reads away.
TEST(LoadPictureFileLimits, FileCutWhileDecodingGivesThePictureReadAtTheStart) {
    QTemporaryDir dir;
    cutPath = writeFile(dir, QStringLiteral("carte.bmp"), encoded(quadrants(64, 64), "bmp"));
    setDecodeReadHook(cutTheFile);
    const LoadedPicture loaded = loadPictureFile(cutPath);
    setDecodeReadHook(nullptr);
    EXPECT_EQ(QFileInfo(cutPath).size(), 10);
    ASSERT_TRUE(loaded.ok()) << loaded.error.toStdString();
    for (const Probe& probe : quadrantProbes(64, 64))
        EXPECT_EQ(loaded.image.pixel(probe.at), probe.colour);
}

std::atomic<bool>* cancelAtRead = nullptr;
void cancelTheLoad() {
    cancelAtRead->store(true);
}

// A cancel gives no picture whenever it comes: before the file is read, or at the decoder's
// reads, so that the small picture is decoded before the watch of the decode looks again.
TEST(LoadPictureFileLimits, CancelledLoadGivesNoPicture) {
    QTemporaryDir dir;
    const QString path =
        writeFile(dir, QStringLiteral("carte.jpg"), encoded(quadrants(64, 64), "jpeg"));
    for (const bool whileDecoding : {false, true}) {
        SCOPED_TRACE(whileDecoding ? "cancelled while decoding" : "cancelled before");
        std::atomic<bool> cancel{!whileDecoding};
        cancelAtRead = &cancel;
        setDecodeReadHook(whileDecoding ? cancelTheLoad : nullptr);
        const LoadedPicture loaded = loadPictureFile(path, &cancel);
        setDecodeReadHook(nullptr);
        EXPECT_TRUE(cancel.load());
        EXPECT_EQ(loaded.error, cancelledLoadMessage());
        EXPECT_TRUE(loaded.image.isNull());
    }
}

// A path that leads to no file says so, whatever stands in the way: no name, nothing at the
// name, a missing folder, a file taken as a folder.
TEST(LoadPictureFileLimits, PathToNoFileSaysItIsNotFound) {
    QTemporaryDir dir;
    writeFile(dir, QStringLiteral("fichier.jpg"), encoded(quadrants(8, 8), "jpeg"));
    for (const QString& path : {QString(), dir.filePath(QStringLiteral("absente.jpg")),
                                dir.filePath(QStringLiteral("absent/carte.jpg")),
                                dir.filePath(QStringLiteral("fichier.jpg/x"))}) {
        const LoadedPicture loaded = loadPictureFile(path);
        EXPECT_EQ(loaded.error, kMissing) << path.toStdString();
        EXPECT_TRUE(loaded.image.isNull()) << path.toStdString();
    }
}

// Only the top-left part a map box shows is kept, cut on each side on its own; the picture's
// own size is kept beside it.
TEST(LoadPictureFileLimits, APictureIsCutToTheBoxOnEachSideOnItsOwn) {
    const struct {
        QSize size, kept;
    } cases[] = {
        {{600, 800}, {600, 689}},
        {{800, 600}, {727, 600}},
        {{727, 689}, {727, 689}},
        {{728, 690}, {727, 689}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << " x " << c.size.height());
        const QImage picture = quadrants(c.size.width(), c.size.height());
        const LoadedPicture loaded = decodePicture(encoded(picture, "bmp"));
        ASSERT_TRUE(loaded.ok()) << loaded.error.toStdString();
        EXPECT_EQ(loaded.fullSize, c.size);
        EXPECT_EQ(loaded.image.size(), c.kept);
        EXPECT_TRUE(loaded.image == picture.copy(QRect(QPoint(0, 0), c.kept)));
    }
}

int decoderReads = 0;
void countRead() {
    ++decoderReads;
}

// The PNG decoder allocates each chunk at the length its header announces, gigabytes for a few
// bytes of file: a chunk that runs past the end of the file is refused before the decoder reads
// anything, whether it comes before the picture data or after it.
TEST(LoadPictureFileLimits, PngChunkPastTheEndIsRefusedBeforeTheDecoderReads) {
    const QByteArray png = encoded(quadrants(64, 64), "png");
    constexpr qsizetype kAfterHeader = 8 + 25; // signature, then the 13-byte header chunk
    const QByteArray huge("\x58\x74\x64\x25tEXtdate", 12); // a text chunk of 1.5 GB
    for (const qsizetype at : {kAfterHeader, png.size() - 12}) {
        QByteArray bytes = png;
        bytes.insert(at, huge);
        decoderReads = 0;
        setDecodeReadHook(countRead);
        const LoadedPicture loaded = decodePicture(bytes);
        setDecodeReadHook(nullptr);
        EXPECT_EQ(loaded.error, kUnreadable) << "chunk at " << at;
        EXPECT_EQ(decoderReads, 0) << "chunk at " << at;
    }
}

// A name checked as a file and then swapped for a named pipe, as anyone who may rename files in
// its folder can do: no load waits for a writer. A load still under way after two seconds is
// looked at: a writer's open() that finds a reader on the pipe means the load was stuck in its
// open(), and lets it go.
TEST(LoadPictureFileLimits, FileSwappedForANamedPipeNeverBlocksTheLoad) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("carte.bmp"));
    const QByteArray name = QFile::encodeName(path), pipe = name + ".tube";
    const QString staged = writeFile(dir, QStringLiteral("prete.bmp"), {});
    int stuck = 0;
    for (int i = 0; i < 500; ++i) {
        writeFile(dir, QStringLiteral("prete.bmp"), encoded(quadrants(8, 8), "bmp"));
        ASSERT_EQ(mkfifo(pipe.constData(), 0600), 0);
        ASSERT_EQ(rename(QFile::encodeName(staged).constData(), name.constData()), 0);
        std::atomic<bool> done{false};
        std::thread load([&] {
            loadPictureFile(path);
            done = true;
        });
        std::this_thread::sleep_for(std::chrono::microseconds(i % 50));
        ASSERT_EQ(rename(pipe.constData(), name.constData()), 0);
        for (int waited = 0; waited < 2000 && !done; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!done) {
            const int writer = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) {
                ++stuck;
                ::close(writer);
            }
        }
        load.join();
    }
    EXPECT_EQ(stuck, 0) << "loads stuck in open() on a named pipe";
}

long peakResidentKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// 30 compressed text chunks, 230 KB of file, would inflate to 8 MB each in the decoder and be
// kept as texts: the load's peak memory stays that of its small picture. Measured in a child
// process, whose peak is reset first.
TEST(LoadPictureFileLimits, PngTextChunksTakeNoMemory) {
    const QByteArray text = zlibStream(QByteArray(7'900'000, 'a')); // the decoder's cap is 8 MB
    QByteArray png = encoded(quadrants(64, 64), "png");
    for (int i = 0; i < 30; ++i)
        png.insert(8 + 25,
                   pngChunk("zTXt", "note" + QByteArray::number(i) + QByteArray("\0\0", 2) + text));
    EXPECT_EXIT(
        {
            std::ofstream("/proc/self/clear_refs") << "5";
            const long before = peakResidentKb();
            const LoadedPicture loaded = decodePicture(png);
            std::_Exit(loaded.ok() && peakResidentKb() - before < 64 * 1024 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// A decoder held at its first read, either working (using processor time) or waiting, until
// the test lets it go; never more than 8 seconds, so that a load that waits for it ends.
std::atomic<bool> decoderLetGo{false}, decoderInside{false}, decoderLeft{false};

void holdTheDecoder(bool working) {
    if (decoderLetGo)
        return;
    decoderInside = true;
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t startClock = std::clock();
    while (!decoderLetGo) {
        if (!working)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const bool bound = working
                               ? std::clock() - startClock > 8 * CLOCKS_PER_SEC
                               : std::chrono::steady_clock::now() - start > std::chrono::seconds(8);
        if (bound)
            break;
    }
    decoderLeft = true;
}

// The decoder can work for long between two reads (a few bytes of a JPEG can code many scans of
// a large picture): the processor-time limit and the cancel end the load while the decoder is
// still at work, and the decoder stops at its next read.
TEST(LoadPictureFileLimits, TimeLimitAndCancelEndTheLoadWhileTheDecoderWorks) {
    const struct {
        const char* what;
        DecodeReadHook hold;
        bool cancel;
        QString error;
    } cases[] = {
        {"working past the time limit", [] { holdTheDecoder(true); }, false, kTooCostly},
        {"waiting, then cancelled", [] { holdTheDecoder(false); }, true, cancelledLoadMessage()},
    };
    const QByteArray bmp = encoded(quadrants(8, 8), "bmp");
    for (const auto& c : cases) {
        decoderLetGo = decoderInside = decoderLeft = false;
        setDecodeReadHook(c.hold);
        std::atomic<bool> cancel{false};
        std::thread canceller([&] {
            while (c.cancel && !decoderInside)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            cancel = c.cancel;
        });
        const LoadedPicture loaded = decodePicture(bmp, &cancel);
        EXPECT_FALSE(decoderLeft) << c.what << ": the load waited for the decoder's next read";
        decoderLetGo = true;
        canceller.join();
        EXPECT_EQ(loaded.error, c.error) << c.what;
        EXPECT_TRUE(loaded.image.isNull()) << c.what;
        while (!decoderLeft)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        setDecodeReadHook(nullptr);
    }
    EXPECT_TRUE(decodePicture(bmp).ok()) << "the next load, once the stopped decoder has ended";
}

// Every input that once found a fault in the loader, kept as found. A name starting with
// "refused-" must be refused; one starting with "picture-WxH-" must give a WxH picture.
TEST(LoaderFaults, EachFoundFaultNowGivesARefusalOrAPicture) {
    const QDir faults(QStringLiteral(NORVANE_LOADER_FAULTS_DIR));
    const QStringList files = faults.entryList(QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        const LoadedPicture loaded = loadPictureFile(faults.filePath(name));
        if (name.startsWith(QStringLiteral("refused-"))) {
            EXPECT_FALSE(loaded.ok()) << name.toStdString();
            EXPECT_TRUE(loaded.image.isNull()) << name.toStdString();
            continue;
        }
        const QStringList size = name.section(u'-', 1, 1).split(u'x');
        ASSERT_TRUE(name.startsWith(QStringLiteral("picture-")) && size.size() == 2)
            << name.toStdString() << ": named neither refused-… nor picture-WxH-…";
        ASSERT_TRUE(loaded.ok()) << name.toStdString() << ": " << loaded.error.toStdString();
        EXPECT_EQ(loaded.image.size(), QSize(size[0].toInt(), size[1].toInt()))
            << name.toStdString();
    }
}

// A transparent palette entry, in a GIF or in a PNG's transparency chunk, shows the box's own
// background.
TEST(LoadedPicture, TransparentPaletteEntryShowsTheBoxBackgroundOnASurface) {
    const struct {
        const char* name;
        QByteArray bytes;
    } files[] = {
        {"transparente.gif", gif(4, 4, {kRed, kGreen, kBlue, kYellow}, {kGifBlocks}, 0)},
        {"transparente.png", palettePng({kTitle, kFirstEntryTransparent})},
    };
    QTemporaryDir dir;
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const LoadedPicture loaded = loadPictureFile(writeFile(dir, f.name, f.bytes));
        ASSERT_TRUE(loaded.ok()) << loaded.error.toStdString();

        const BgrColour background = bgr(172, 220, 243);
        Surface surface(6, 6, background);
        surface.setPicture(loaded.image);
        EXPECT_EQ(surface.point(0, 0), background);       // transparent picture pixel
        EXPECT_EQ(surface.point(3, 0), fromQRgb(kGreen)); // opaque picture pixel
        EXPECT_EQ(surface.point(5, 5), background);       // beyond the picture
    }
}

} // namespace
