#pragma once
// The pictures shown at start, decoded when the program was built (tools/build/
// decode_picture.cpp) and kept in its resources as they are shown, so that no start decodes
// them again.

#include <QByteArray>
#include <QImage>
#include <QString>

// Where the pixels start in a built picture's bytes.
constexpr qsizetype kBuiltPictureHeaderBytes = 12;

// The bytes the build keeps for `picture`: "NVPX", its width and height (32-bit,
// little-endian), then its rows of Format_RGB32 pixels in the machine's own byte order, top to
// bottom, with no padding. Empty for a null picture.
QByteArray builtPictureBytes(const QImage& picture);

// The picture in the resource `decoded`, as Format_RGB32 over the program's own read-only
// bytes. Should that resource be missing or not whole, the picture `encoded` is decoded
// instead, which gives the same pixels.
QImage builtPicture(const QString& decoded, const QString& encoded);
