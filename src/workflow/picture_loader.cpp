#include "workflow/picture_loader.h"

#include "registration/canvas_geometry.h"
#include "workflow/formats/picture_format.h"

#include <QByteArrayView>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Decoding allocation limit in MB: the largest accepted picture at 8 bytes a pixel, as Qt
// decodes a 16-bit PNG.
constexpr int kDecodeLimitMb = int(kMaxPicturePixels * 8 / (1024 * 1024));

// How often the watch of a decode looks at the decoder's processor time and the cancel.
constexpr std::chrono::milliseconds kWatchStep{10};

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
                                  "JPEG, PNG, BMP ou GIF lisible."));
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

// The decoder's source: the file's bytes, which stop flowing once the watch stops the decode.
// Not a QBuffer: Qt's JPEG reader takes a QBuffer's bytes directly, around the device's reads.
class GuardedSource : public QIODevice {
public:
    GuardedSource(const QByteArray& bytes, const std::atomic<bool>& stop)
        : bytes_(bytes), stop_(stop) {
        open(QIODevice::ReadOnly);
    }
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
        if (stop_.load())
            return -1;
        const qint64 count = qMin(maxSize, bytes_.size() - at_);
        if (count <= 0) // Qt's readers also ask at the end, for nothing, into no buffer
            return 0;
        memcpy(data, bytes_.constData() + at_, size_t(count));
        at_ += count;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const QByteArray& bytes_;
    const std::atomic<bool>& stop_;
    qint64 at_ = 0;
};

// The picture's pixels alone, as the map boxes take them: the texts and colour notes a decoder
// attached are left behind.
QImage pixelsOnly(const QImage& decoded) {
    const QImage image = decoded.convertToFormat(decoded.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                           : QImage::Format_RGB32);
    return QImage(image.constBits(), image.width(), image.height(), image.bytesPerLine(),
                  image.format())
        .copy();
}

// Reads the picture out of the file's bytes, the format's checks first. Runs on a decoder
// thread of its own; `stop` set from the watch ends it at the decoder's next read.
LoadedPicture decodeChecked(const QByteArray& bytes, const std::atomic<bool>& stop) {
    const PictureFormat* format = formatOf(bytes);
    if (!format)
        return unreadableFile();
    QByteArray data = bytes;
    if (const Check refusal = format->beforeReader(data))
        return refused(*refusal);

    GuardedSource source(data, stop);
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
    if (image.isNull())
        return unreadableFile();
    if (overPictureLimits({image.width(), image.height()}))
        return tooLargePicture(image.width(), image.height());

    // Only what a map box shows is kept.
    const QSize fullSize = image.size();
    if (image.width() > reg::kMapWidth || image.height() > reg::kMapHeight)
        image = image.copy(0, 0, qMin(image.width(), reg::kMapWidth),
                           qMin(image.height(), reg::kMapHeight));
    return {pixelsOnly(image), QString(), fullSize};
}

// The decodes under way, one at a time: a decode the watch has given up on runs on until its
// decoder next reads, and the next decode waits for it, so that two never hold memory at once.
std::mutex decodersMutex;
std::condition_variable decoderEnded;
int decodersRunning = 0;

void waitForDecoders() {
    std::unique_lock lock(decodersMutex);
    decoderEnded.wait(lock, [] { return decodersRunning == 0; });
}

// What a decode and its watch share; the decoder thread holds it as long as it runs.
struct Decode {
    explicit Decode(const QByteArray& data) : bytes(data) {}
    const QByteArray bytes;
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    LoadedPicture result;
};

double cpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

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

// The decoder runs on a thread of its own, watched from here: a decoder can work for seconds
// between two reads (a few bytes of a JPEG can code many scans of a large picture), so the
// processor time and the cancel are watched from outside it. When either ends the load, the
// answer comes at once and the decoder is stopped at its next read.
LoadedPicture decodePicture(const QByteArray& bytes, const std::atomic<bool>* cancel) {
    static std::once_flag once;
    std::call_once(once, [] {
        // A decoder still running when the program ends is waited for before Qt tears its
        // readers down: as the application object ends, or at exit when there is none (the
        // readers are loaded first, so that they are torn down after that wait).
        QImageReader::supportedImageFormats();
        qAddPostRoutine(waitForDecoders);
        std::atexit(waitForDecoders);
        QImageReader::setAllocationLimit(kDecodeLimitMb);
    });
    {
        std::unique_lock lock(decodersMutex);
        while (!decoderEnded.wait_for(lock, kWatchStep, [] { return decodersRunning == 0; }))
            if (isCancelled(cancel))
                return cancelled();
        ++decodersRunning;
    }

    const auto decode = std::make_shared<Decode>(bytes);
    std::thread decoder([decode] {
        LoadedPicture result = decodeChecked(decode->bytes, decode->stop);
        {
            std::lock_guard lock(decode->mutex);
            decode->result = std::move(result);
            decode->done = true;
        }
        decode->ended.notify_all();
        std::lock_guard lock(decodersMutex);
        --decodersRunning;
        decoderEnded.notify_all();
    });
    clockid_t clock{};
    pthread_getcpuclockid(decoder.native_handle(), &clock);

    std::unique_lock lock(decode->mutex);
    for (;;) {
        // While the decoder has not said it is done, it is alive and its clock can be read.
        if (decode->ended.wait_for(lock, kWatchStep, [&] { return decode->done; })) {
            lock.unlock();
            decoder.join();
            return isCancelled(cancel) ? cancelled() : decode->result;
        }
        const bool cancelledNow = isCancelled(cancel);
        if (cancelledNow || cpuSeconds(clock) > kMaxDecodeSeconds) {
            decode->stop = true;
            lock.unlock();
            decoder.detach();
            return cancelledNow ? cancelled() : tooCostlyPicture();
        }
    }
}

LoadedPicture loadPictureFile(const QString& path, const std::atomic<bool>* cancel) {
    if (path.isEmpty())
        return missingFile();
    // Opened without waiting and judged by what was opened: a name checked first and opened
    // after could meanwhile become a named pipe, whose open() waits for a writer for ever.
    const int descriptor =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return missingFile();
        return errno == EACCES ? forbiddenFile() : unreadableFile();
    }
    QFile file;
    struct stat status {};
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return unreadableFile();
    }
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
        return unreadableFile();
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
