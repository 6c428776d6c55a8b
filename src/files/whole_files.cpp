#include "files/whole_files.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>
#include <vector>

namespace files {
namespace {

const QString kOtherFolder = QStringLiteral("Choisissez un autre dossier.");

WriteOutcome failed(const QString& reason, const QString& remedy = kOtherFolder) {
    return {false, reason, remedy};
}

// A file as a reason names it: its name alone.
QString named(const QString& path) {
    return QFileInfo(path).fileName();
}

WriteOutcome openFailure(const QSaveFile& file, const QString& target) {
    const QFileInfo landing(target);
    if (landing.isDir())
        return failed(QStringLiteral("« %1 » est un dossier").arg(named(target)),
                      QStringLiteral("Choisissez un autre nom."));
    if (!landing.dir().exists())
        return failed(QStringLiteral("ce dossier n'existe pas"));
    if (landing.exists() && !landing.isWritable())
        return failed(
            QStringLiteral("le fichier « %1 » est protégé en écriture").arg(named(target)));
    if (file.error() == QFileDevice::ResourceError)
        return failed(QStringLiteral("trop de fichiers sont ouverts"));
    return failed(QStringLiteral("ce dossier est protégé en écriture"));
}

QString writeFailure(int error) {
    if (error == ENOSPC || error == EDQUOT)
        return QStringLiteral("le disque est plein");
    if (error == EFBIG)
        return QStringLiteral("le fichier est trop grand pour ce disque");
    return QStringLiteral("l'écriture sur le disque a échoué");
}

// The temporary names beside a file: QSaveFile's copy while a file is replaced, and the
// previous file while the others are put in place, both its name then ".XXXXXX".
constexpr qsizetype kTemporarySuffix = 7;

bool nameTooLong(const QString& path) {
    const QFileInfo info(path);
    const long longest =
        ::pathconf(QFile::encodeName(info.absolutePath()).constData(), _PC_NAME_MAX);
    return longest > 0 && QFile::encodeName(info.fileName()).size() + kTemporarySuffix > longest;
}

const WriteOutcome kTooLong{false, QStringLiteral("ce nom est trop long"),
                            QStringLiteral("Choisissez un nom plus court.")};

// Writes all of `bytes` to the file's temporary copy and waits until they are on the disk.
// QSaveFile::commit() syncs too but ignores the result, and it loses a failed flush of its own
// buffer: unbuffered writes and this sync make every failure count. 0, or the errno.
int writeAndSync(QSaveFile& file, const QByteArray& bytes) {
    errno = 0;
    if (file.write(bytes) != bytes.size())
        return errno != 0 ? errno : EIO;
    if (::fsync(file.handle()) != 0 && errno != EINVAL && errno != EROFS)
        return errno;
    return 0;
}

bool renameOver(const QByteArray& from, const QByteArray& to) {
    return std::rename(from.constData(), to.constData()) == 0;
}

// A name changed by the write: a target replaced or created, or a name removed, its previous
// file kept under another name beside it until every file is in place.
struct Replaced {
    QString target;
    QString kept; // empty when the target did not exist before
};

void undo(const std::vector<Replaced>& replaced) {
    for (const Replaced& r : replaced) {
        if (r.kept.isEmpty())
            QFile::remove(r.target);
        else
            renameOver(QFile::encodeName(r.kept), QFile::encodeName(r.target));
    }
}

// Moves an existing file (or link) aside under a fresh name in its own folder, so that it can
// come back with one rename. Empty, with errno set, when it could not.
QString keepAside(const QString& path) {
    const QByteArray from = QFile::encodeName(path);
    QByteArray slot = from + ".XXXXXX";
    const int fd = ::mkstemp(slot.data());
    if (fd < 0)
        return {};
    ::close(fd);
    if (!renameOver(from, slot)) {
        const int error = errno;
        ::unlink(slot.constData());
        errno = error;
        return {};
    }
    return QFile::decodeName(slot);
}

// Why a file could not be moved aside: `what` says what the write was doing to it.
WriteOutcome asideFailure(int error, const QString& path, const QString& what) {
    if (error == ENOSPC || error == EDQUOT)
        return failed(QStringLiteral("le disque est plein"));
    return failed(
        QStringLiteral("l'ancien fichier « %1 » n'a pas pu être %2").arg(named(path), what));
}

} // namespace

QString landingPath(const QString& path) {
    // The same walk as QSaveFile's, which gives up after 128 links and then replaces the link.
    QFileInfo info(path);
    int depth = 128;
    while (--depth > 0 && info.isSymLink())
        info.setFile(info.symLinkTarget());
    return depth > 0 ? info.filePath() : path;
}

WriteOutcome writeWholeFiles(const QList<WholeFile>& files, const QStringList& removed) {
    std::vector<std::unique_ptr<QSaveFile>> written;
    for (const WholeFile& f : files) {
        const QString target = landingPath(f.path);
        if (nameTooLong(target))
            return kTooLong;
        auto file = std::make_unique<QSaveFile>(f.path);
        if (!file->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return openFailure(*file, target);
        if (const int error = writeAndSync(*file, f.bytes))
            return failed(writeFailure(error)); // the temporary copies go with their QSaveFile
        written.push_back(std::move(file));
    }
    QStringList stale;
    for (const QString& path : removed) {
        const QFileInfo info(path);
        if (!info.isSymLink() && !info.isFile())
            continue;
        if (nameTooLong(path))
            return kTooLong;
        stale += path;
    }

    // Every byte is on disk: the stale names go aside, then the renames. The last target needs
    // no copy kept aside, since a failed commit leaves it untouched.
    std::vector<Replaced> replaced;
    for (const QString& path : stale) {
        const QString kept = keepAside(path);
        if (kept.isEmpty()) {
            const int error = errno;
            undo(replaced);
            return asideFailure(error, path, QStringLiteral("retiré"));
        }
        replaced.push_back({path, kept});
    }
    for (std::size_t i = 0; i < written.size(); ++i) {
        const QString target = landingPath(files[qsizetype(i)].path);
        const bool existed = QFileInfo::exists(target);
        Replaced r{target, {}};
        if (i + 1 < written.size() && existed) {
            r.kept = keepAside(target);
            if (r.kept.isEmpty()) {
                const int error = errno;
                undo(replaced);
                return asideFailure(error, target, QStringLiteral("remplacé"));
            }
        }
        if (!written[i]->commit()) {
            undo(replaced);
            if (!r.kept.isEmpty())
                renameOver(QFile::encodeName(r.kept), QFile::encodeName(target));
            return failed(existed
                              ? QStringLiteral("l'ancien fichier « %1 » n'a pas pu être "
                                               "remplacé")
                                    .arg(named(target))
                              : QStringLiteral("« %1 » n'a pas pu être créé").arg(named(target)));
        }
        replaced.push_back(r);
    }
    for (const Replaced& r : replaced)
        if (!r.kept.isEmpty())
            QFile::remove(r.kept);
    return {true, {}, {}};
}

} // namespace files
