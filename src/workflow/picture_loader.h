#pragma once
// Reading a picture file chosen by the user into a map picture.

#include <QImage>
#include <QString>
#include <atomic>

// Largest picture taken as a map: 16384 pixels a side and 2^26 pixels (64 megapixels, e.g.
// 8192 x 8192) in all. That is far above the 727 x 689 box yet still holds a 48-megapixel phone
// photo of a paper map or a 300 dpi scan of an A2 sheet; decoded at 4 bytes a pixel it stays
// within 256 MB (512 MB for a 16-bit PNG, which Qt decodes at 8 bytes a pixel).
inline constexpr int kMaxPictureSide = 16384;
inline constexpr qint64 kMaxPicturePixels = qint64(1) << 26;

// Largest GIF logical screen: 2^24 pixels (16 megapixels, e.g. 4096 x 4096). Qt's GIF reader
// fills its whole screen pixel by pixel, about a second for 40 megapixels; a GIF map, a palette
// drawing, stays far below this.
inline constexpr qint64 kMaxGifPixels = qint64(1) << 24;

// Largest file read: 64 MB, several times a 64-megapixel photo's JPEG. The whole file is read
// into memory once, so that a file cut or rewritten while it loads can only give a refusal.
inline constexpr qint64 kMaxFileBytes = qint64(64) << 20;

// Memory a JPEG decode may use for the picture and the decoder's whole-picture coefficient
// buffers together (a progressive or multi-scan JPEG keeps 2 bytes per coefficient of every
// component until its last scan is read).
inline constexpr qint64 kMaxDecodeBytes = qint64(320) << 20;

// Most scans a JPEG may have: encoders write about ten; each scan can walk the whole picture.
inline constexpr int kMaxJpegScans = 100;

// Processor time a decode may take on its thread, in seconds. It is watched from outside the
// decoder, which may work for long between two reads.
inline constexpr double kMaxDecodeSeconds = 2.0;

// Result of reading a user's picture file.
struct LoadedPicture {
    QImage image;   // Format_ARGB32 when the picture has transparency, else Format_RGB32
    QString error;  // a short French sentence for the user; empty on success
    QSize fullSize; // the picture's own size, before it was cut to what a map box shows
    bool ok() const { return error.isEmpty(); }
};

// Reads the picture at `path`, whatever its name says: the format is decided by content (JPEG,
// PNG, BMP and GIF; any other format is refused). An animated GIF gives its first frame; EXIF
// orientation is applied. Only the top-left 727 x 689 pixels, all a map box shows, are kept.
// A missing, unopenable, empty, cut short, too large or too costly file gives an error and a
// null image; nothing beyond the header of a too large picture is decoded. Setting `cancel`
// from another thread stops the load soon after with an error. Safe to call from any thread.
LoadedPicture loadPictureFile(const QString& path, const std::atomic<bool>* cancel = nullptr);

// The same for a file's bytes already in memory.
LoadedPicture decodePicture(const QByteArray& bytes, const std::atomic<bool>* cancel = nullptr);

// The message of a load cancelled by the user.
QString cancelledLoadMessage();

// For tests: a function run before every read the decoder makes, on the decoding thread, to
// make a decode slow without depending on the machine's speed. Null for none.
using DecodeReadHook = void (*)();
void setDecodeReadHook(DecodeReadHook hook);
