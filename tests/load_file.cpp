// Loads each file named on the command line as a map picture and prints what the loader says
// and the time it took: for measuring hostile files (fuzz/measure_worst_files.sh).
#include "workflow/picture_loader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    for (int i = 1; i < argc; ++i) {
        QElapsedTimer clock;
        clock.start();
        const LoadedPicture loaded = loadPictureFile(QString::fromLocal8Bit(argv[i]));
        std::printf("%s: %s (%d x %d), %lld ms\n", argv[i],
                    loaded.ok() ? "chargée" : qPrintable(loaded.error), loaded.image.width(),
                    loaded.image.height(), static_cast<long long>(clock.elapsed()));
    }
    return 0;
}
