// libFuzzer target for the picture loader: any bytes give a refusal or a picture of at most
// the box's size, never a crash, a hang or a memory blow-up (make fuzz).

#include "registration/canvas_geometry.h"
#include "workflow/picture_loader.h"

#include <QCoreApplication>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv); // plugin lookup, as in the program
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const LoadedPicture loaded = decodePicture(bytes);
    if (loaded.ok()) {
        const QImage& image = loaded.image;
        if (image.isNull() || image.width() > reg::kMapWidth || image.height() > reg::kMapHeight ||
            (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32))
            __builtin_trap();
    } else if (!loaded.image.isNull()) {
        __builtin_trap();
    }
    return 0;
}
