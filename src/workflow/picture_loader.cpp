#include "workflow/picture_loader.h"

#include "registration/canvas_geometry.h"
#include "workflow/formats/picture_format.h"

#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace {

// Decoding allocation limit in MB: the largest accepted picture at 4 bytes a pixel.
constexpr int kDecodeLimitMb = int(kMaxPicturePixels * 4 / (1024 * 1024));

std::atomic<DecodeReadHook> readHook{nullptr};

LoadedPicture failure(QString message) {
    return {QImage(), std::move(message), QSize()};
}

LoadedPicture missingFile() {
    return failure(QStringLiteral("Impossible de lire ce fichier\u00a0: il est introuvable."));
}

LoadedPicture forbiddenFile() {
    return failure(QStringLiteral("Impossible d'ouvrir ce fichier\u00a0: vous n'avez pas le droit "
                                  "de le lire."));
}

LoadedPicture unreadableFile() {
    return failure(QStringLiteral("Impossible de lire ce fichier\u00a0: ce n'est pas une image "
                                  "JPEG, BMP ou GIF lisible."));
}

LoadedPicture tooBigFile() {
    return failure(QStringLiteral("Ce fichier est trop gros pour servir de carte\u00a0: une carte "
                                  "ne doit pas dépasser %1\u00a0Mo.")
                       .arg(kMaxFileBytes >> 20));
}

LoadedPicture tooCostlyPicture() {
    return failure(QStringLiteral("Cette image demande trop de calcul pour servir de carte."));
}

LoadedPicture cancelled() {
    return failure(cancelledLoadMessage());
}

LoadedPicture tooLargePicture(qint64 width, qint64 height) {
    return failure(QStringLiteral("Cette image est trop grande (%1\u00a0×\u00a0%2 pixels) pour "
                                  "servir de carte.")
                       .arg(width)
                       .arg(height));
}

bool isCancelled(const std::atomic<bool>* cancel) {
    return cancel && cancel->load(std::memory_order_relaxed);
}

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

const PictureFormat* formatOf(QByteArrayView data) {
    for (const PictureFormat* format : {&kJpegFormat, &kPngFormat, &kGifFormat, &kBmpFormat})
        if (format->recognise(data))
            return format;
    return nullptr;
}

LoadedPicture refused(const Refusal& refusal) {
    switch (refusal.reason) {
    case Refusal::Reason::TooLarge:
        return tooLargePicture(refusal.size.width, refusal.size.height);
    case Refusal::Reason::TooCostly:
        return tooCostlyPicture();
    case Refusal::Reason::Unreadable:
        break;
    }
    return unreadableFile();
}

// The decoder's source: the file's bytes, which stop flowing once the load is cancelled or has
// used its processor time, so that every decoder ends soon after. Not a QBuffer: Qt's JPEG
// reader takes a QBuffer's bytes directly, around the device's reads.
class GuardedSource : public QIODevice {
public:
    enum class Stop { None, Cancelled, TooSlow };

    GuardedSource(const QByteArray& bytes, const std::atomic<bool>* cancel)
        : bytes_(bytes), cancel_(cancel), start_(threadSeconds()) {
        open(QIODevice::ReadOnly);
    }
    Stop stop() const { return stop_; }
    qint64 size() const override { return bytes_.size(); }
    bool seek(qint64 position) override {
        if (position < 0 || position > bytes_.size() || !QIODevice::seek(position))
            return false;
        at_ = position;
        return true;
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        if (const DecodeReadHook hook = readHook.load())
            hook();
        if (stop_ == Stop::None) {
            if (isCancelled(cancel_))
                stop_ = Stop::Cancelled;
            else if (threadSeconds() - start_ > kMaxDecodeSeconds)
                stop_ = Stop::TooSlow;
        }
        if (stop_ != Stop::None)
            return -1;
        const qint64 count = qMin(maxSize, bytes_.size() - at_);
        memcpy(data, bytes_.constData() + at_, size_t(count));
        at_ += count;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const QByteArray& bytes_;
    const std::atomic<bool>* cancel_;
    double start_;
    qint64 at_ = 0;
    Stop stop_ = Stop::None;
};

} // namespace

bool overPictureLimits(AnnouncedSize size) {
    return size.width > kMaxPictureSide || size.height > kMaxPictureSide ||
           size.width * size.height > kMaxPicturePixels;
}

QString cancelledLoadMessage() {
    return QStringLiteral("Chargement annulé.");
}

void setDecodeReadHook(DecodeReadHook hook) {
    readHook.store(hook);
}

LoadedPicture decodePicture(const QByteArray& bytes, const std::atomic<bool>* cancel) {
    const PictureFormat* format = formatOf(bytes);
    if (!format)
        return unreadableFile();
    QByteArray data = bytes;
    if (const Check refusal = format->beforeReader(data))
        return refused(*refusal);

    GuardedSource source(data, cancel);
    QImageReader::setAllocationLimit(kDecodeLimitMb);
    QImageReader reader(&source, format->readerName);
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(true);
    // The size the header announces, checked before any decoding.
    const AnnouncedSize size = format->announcedSize
                                   ? format->announcedSize(data)
                                   : AnnouncedSize{reader.size().width(), reader.size().height()};
    if (overPictureLimits(size))
        return tooLargePicture(size.width, size.height);
    if (const Check refusal = format->beforeDecoding(data, size, reader))
        return refused(*refusal);
    if (!reader.canRead())
        return unreadableFile();

    QImage image = reader.read();
    if (source.stop() == GuardedSource::Stop::Cancelled || isCancelled(cancel))
        return cancelled();
    if (source.stop() == GuardedSource::Stop::TooSlow)
        return tooCostlyPicture();
    if (image.isNull())
        return unreadableFile();
    if (overPictureLimits({image.width(), image.height()}))
        return tooLargePicture(image.width(), image.height());

    // Only what a map box shows is kept.
    const QSize fullSize = image.size();
    if (image.width() > reg::kMapWidth || image.height() > reg::kMapHeight)
        image = image.copy(0, 0, qMin(image.width(), reg::kMapWidth),
                           qMin(image.height(), reg::kMapHeight));
    return {image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                          : QImage::Format_RGB32),
            QString(), fullSize};
}

LoadedPicture loadPictureFile(const QString& path, const std::atomic<bool>* cancel) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return missingFile();
    if (!info.isFile())
        return unreadableFile();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (::access(QFile::encodeName(path).constData(), R_OK) != 0 && errno == EACCES)
            return forbiddenFile();
        return unreadableFile();
    }
    if (file.size() > kMaxFileBytes)
        return tooBigFile();

    // Read once, in pieces so that a cancel is heard on a slow disk. The file may change while
    // it is read: whatever it holds then is checked like any other content.
    QByteArray bytes;
    constexpr qint64 kPiece = qint64(1) << 20;
    bytes.reserve(file.size() + 1);
    for (;;) {
        if (isCancelled(cancel))
            return cancelled();
        const QByteArray piece = file.read(kPiece);
        if (piece.isEmpty())
            break;
        bytes.append(piece);
        if (bytes.size() > kMaxFileBytes)
            return tooBigFile();
    }
    if (file.error() != QFileDevice::NoError)
        return unreadableFile();
    file.close();
    return decodePicture(bytes, cancel);
}
