// Decodes a picture that ships inside the program, at build time, into the form the program
// shows it in: "NVPX", then its width and height (32-bit, little-endian), then its rows of
// 32-bit pixels (0xffRRGGBB, in the machine's own byte order), top to bottom, with no padding.
// The program then finds it ready instead of decoding it at every start.
//
// Usage: norvane-decode-picture PICTURE OUTPUT

#include <QFile>
#include <QImage>
#include <QSaveFile>
#include <QtEndian>
#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fputs("usage: norvane-decode-picture PICTURE OUTPUT\n", stderr);
        return 2;
    }
    const QImage picture = QImage(QFile::decodeName(argv[1])).convertToFormat(QImage::Format_RGB32);
    if (picture.isNull()) {
        std::fprintf(stderr, "norvane-decode-picture: cannot read %s\n", argv[1]);
        return 1;
    }
    QSaveFile out(QFile::decodeName(argv[2]));
    if (!out.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "norvane-decode-picture: cannot write %s\n", argv[2]);
        return 1;
    }
    char header[12] = {'N', 'V', 'P', 'X'};
    qToLittleEndian<quint32>(quint32(picture.width()), header + 4);
    qToLittleEndian<quint32>(quint32(picture.height()), header + 8);
    out.write(header, sizeof header);
    const qsizetype rowBytes = qsizetype(picture.width()) * 4;
    for (int y = 0; y < picture.height(); ++y)
        out.write(reinterpret_cast<const char*>(picture.constScanLine(y)), rowBytes);
    if (!out.commit()) {
        std::fprintf(stderr, "norvane-decode-picture: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
