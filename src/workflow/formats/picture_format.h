#pragma once
// The picture file formats the loader reads, one row each: how a file is told by its first
// bytes, and what is checked before Qt's reader sees it. Each format's rules are in its own file.

#include <QByteArray>
#include <QByteArrayView>
#include <QImageReader>
#include <optional>

// A picture's size as its header announces it, wider than int: headers may announce anything.
struct AnnouncedSize {
    qint64 width = 0, height = 0;
};

// Why a file is refused before it is decoded; a too large picture says its size.
struct Refusal {
    enum class Reason { Unreadable, TooLarge, TooCostly } reason;
    AnnouncedSize size;
};
using Check = std::optional<Refusal>;

inline Check unreadable() {
    return Refusal{Refusal::Reason::Unreadable, {}};
}
inline Check tooLarge(AnnouncedSize size) {
    return Refusal{Refusal::Reason::TooLarge, size};
}
inline Check tooCostly() {
    return Refusal{Refusal::Reason::TooCostly, {}};
}

// Over the largest picture taken as a map (picture_loader.h).
bool overPictureLimits(AnnouncedSize size);

struct PictureFormat {
    const char* readerName; // Qt's reader for the format
    bool (*recognise)(QByteArrayView data);
    // Before Qt's reader reads even the header. May replace the bytes the reader gets.
    Check (*beforeReader)(QByteArray& data);
    // The size the header announces, read here where Qt's reader would not tell it truly; null
    // to take the reader's.
    AnnouncedSize (*announcedSize)(QByteArrayView data);
    // Once the announced size is within the limits, before the reader decodes.
    Check (*beforeDecoding)(QByteArrayView data, AnnouncedSize size, QImageReader& reader);
};

extern const PictureFormat kJpegFormat, kPngFormat, kGifFormat, kBmpFormat;

inline const uchar* bytesOf(QByteArrayView data) {
    return reinterpret_cast<const uchar*>(data.data());
}
