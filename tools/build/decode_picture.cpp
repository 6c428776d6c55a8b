// Decodes a picture that ships inside the program, at build time, into the bytes the program
// shows it from (surface/built_picture.h). The program then finds it ready instead of decoding
// it at every start.
//
// Usage: norvane-decode-picture PICTURE OUTPUT

#include "files/whole_files.h"
#include "surface/built_picture.h"

#include <QFile>
#include <QImage>
#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fputs("usage: norvane-decode-picture PICTURE OUTPUT\n", stderr);
        return 2;
    }
    const QImage picture(QFile::decodeName(argv[1]));
    if (picture.isNull()) {
        std::fprintf(stderr, "norvane-decode-picture: cannot read %s\n", argv[1]);
        return 1;
    }
    const files::WriteOutcome outcome =
        files::writeWholeFiles({{QFile::decodeName(argv[2]), builtPictureBytes(picture)}});
    if (!outcome.written) {
        std::fprintf(stderr, "norvane-decode-picture: cannot write %s: %s\n", argv[2],
                     outcome.reason.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
