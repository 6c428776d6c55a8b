#pragma once
// Reading a picture file chosen by the user into a map picture.

#include <QImage>
#include <QString>

// Largest picture taken as a map: 16384 pixels a side and 2^26 pixels (64 megapixels, e.g.
// 8192 x 8192) in all. That is far above the 727 x 689 box yet still holds a 48-megapixel phone
// photo of a paper map or a 300 dpi scan of an A2 sheet; decoded at 4 bytes a pixel it stays
// within 256 MB.
inline constexpr int kMaxPictureSide = 16384;
inline constexpr qint64 kMaxPicturePixels = qint64(1) << 26;

// Result of reading a user's picture file.
struct LoadedPicture {
    QImage image;  // Format_ARGB32 when the picture has transparency, else Format_RGB32
    QString error; // a short French sentence for the user; empty on success
    bool ok() const { return error.isEmpty(); }
};

// Reads the picture at `path`, whatever its name says: the format is decided by content (JPEG,
// BMP, GIF and any other format Qt reads). An animated GIF gives its first frame; EXIF
// orientation is applied. A missing, empty, cut short, unreadable or too large file gives an
// error and a null image, and nothing beyond the header of a too large picture is decoded.
LoadedPicture loadPictureFile(const QString& path);

// A file-dialog filter written "description|*.a;*.b" (entries joined by '|') in Qt's syntax,
// "description (*.a *.b)" (entries joined by ";;").
QString qtFilter(const QString& vbFilter);
