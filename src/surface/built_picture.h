#pragma once
// The pictures shown at start, decoded when the program was built (tools/build/
// decode_picture.cpp) and kept in its resources as they are shown, so that no start decodes
// them again.

#include <QImage>
#include <QString>

// The picture in the resource `decoded`, as Format_RGB32 over the program's own read-only
// bytes. Should that resource be missing or not whole, the picture `encoded` is decoded
// instead, which gives the same pixels.
QImage builtPicture(const QString& decoded, const QString& encoded);
