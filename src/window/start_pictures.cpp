#include "window/start_pictures.h"

#include "surface/built_picture.h"

#include <QImageReader>

const QImage& owlPicture() {
    static const QImage owl =
        builtPicture(QStringLiteral(":/decoded/owl.nvpx"), QStringLiteral(":/assets/owl.jpg"));
    return owl;
}

void prepareIconDecoding() {
    QImageReader(QStringLiteral(":/assets/france.ico")).canRead();
    [[maybe_unused]] const QImage grey =
        QImage(1, 1, QImage::Format_RGB32).convertToFormat(QImage::Format_Grayscale8);
}
