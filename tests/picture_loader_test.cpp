#include "gif_file.h"
#include "surface/surface.h"
#include "workflow/picture_loader.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

const QString kUnreadable = QStringLiteral(
    "Impossible de lire ce fichier\u00a0: ce n'est pas une image JPEG, BMP ou GIF lisible.");
const QString kMissing = QStringLiteral("Impossible de lire ce fichier\u00a0: il est introuvable.");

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

// The frame header of a JPEG written by Qt, made to announce another size.
QByteArray jpegAnnouncing(int width, int height) {
    QByteArray jpeg = encoded(quadrants(16, 16), "jpeg");
    const qsizetype frame = jpeg.indexOf("\xFF\xC0");
    qToBigEndian<quint16>(quint16(height), jpeg.data() + frame + 5);
    qToBigEndian<quint16>(quint16(width), jpeg.data() + frame + 7);
    return jpeg;
}

// A small BMP whose header announces another size.
QByteArray bmpAnnouncing(int width, int height) {
    QByteArray bmp = encoded(quadrants(8, 8), "bmp");
    qToLittleEndian<qint32>(width, bmp.data() + 18);
    qToLittleEndian<qint32>(height, bmp.data() + 22);
    return bmp;
}

// A valid 1 x 1 grey TIFF, a picture format the loader has no reader for.
QByteArray tiff() {
    QByteArray out("II*\0\x08\0\0\0", 8);
    const auto le = [&](quint32 v, int size) {
        for (int i = 0; i < size; ++i)
            out.append(char((v >> (8 * i)) & 0xFF));
    };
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
        loads(
            "BmpLargerThanTheBox", "grande.bmp", [] { return encoded(quadrants(800, 720), "bmp"); },
            {800, 720}, quadrantProbes(800, 720)),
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

        refused("MissingFile", "absente.jpg", nullptr, kMissing),
        refused(
            "EmptyFile", "vide.jpg", [] { return QByteArray(); }, kUnreadable),
        refused(
            "TextNamedGif", "texte.gif", [] { return QByteArray("Ceci n'est pas une image.\n"); },
            kUnreadable),
        refused(
            "TruncatedJpeg", "coupee.jpg",
            [] { return jpegCutInScan(encoded(quadrants(64, 64), "jpeg")); }, kUnreadable),
        refused(
            "TruncatedBmp", "coupee.bmp",
            [] { return encoded(quadrants(64, 64), "bmp").chopped(100); }, kUnreadable),
        refused(
            "TruncatedGif", "coupee.gif", [] { return paletteGif().chopped(6); }, kUnreadable),
        refused("UnsupportedTiff", "scan.tif", tiff, kUnreadable, "tiff"),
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
    for (const Probe& probe : c.probes)
        EXPECT_TRUE(near(loaded.image.pixel(probe.at), probe.colour, c.tolerance))
            << "at (" << probe.at.x() << ", " << probe.at.y() << "): " << std::hex
            << loaded.image.pixel(probe.at) << ", expected " << probe.colour;
}

INSTANTIATE_TEST_SUITE_P(Files, LoadPictureFile, testing::ValuesIn(fileCases()),
                         [](const testing::TestParamInfo<FileCase>& row) {
                             return row.param.name;
                         });

TEST(LoadedPicture, TransparentGifShowsTheBoxBackgroundOnASurface) {
    QTemporaryDir dir;
    QFile file(dir.filePath("transparente.gif"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(gif(4, 4, {kRed, kGreen, kBlue, kYellow}, {kGifBlocks}, 0));
    file.close();
    const LoadedPicture loaded = loadPictureFile(file.fileName());
    ASSERT_TRUE(loaded.ok());

    const BgrColour background = bgr(172, 220, 243);
    Surface surface(6, 6, background);
    surface.setPicture(loaded.image);
    EXPECT_EQ(surface.point(0, 0), background);       // transparent picture pixel
    EXPECT_EQ(surface.point(3, 0), fromQRgb(kGreen)); // opaque picture pixel
    EXPECT_EQ(surface.point(5, 5), background);       // beyond the picture
}

TEST(QtFilter, TurnsEachDescriptionAndPatternListIntoOneEntry) {
    EXPECT_EQ(qtFilter("Images JPEG, BMP, GIF|*.jpg;*.bmp;*.gif").toStdString(),
              "Images JPEG, BMP, GIF (*.jpg *.bmp *.gif)");
    EXPECT_EQ(qtFilter("Cartes|*.jpg|Tous les fichiers|*.*").toStdString(),
              "Cartes (*.jpg);;Tous les fichiers (*.*)");
}

} // namespace
