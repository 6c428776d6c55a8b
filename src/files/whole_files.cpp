#include "files/whole_files.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

namespace files {
namespace {

WriteOutcome failed(const QString& reason) {
    return {false, reason};
}

QString openFailure(const QSaveFile& file, const QString& target) {
    const QFileInfo landing(target);
    if (landing.isDir())
        return QStringLiteral("ce nom est celui d'un dossier");
    if (!landing.dir().exists())
        return QStringLiteral("ce dossier n'existe pas");
    if (landing.exists() && !landing.isWritable())
        return QStringLiteral("ce fichier est protégé en écriture");
    if (file.error() == QFileDevice::ResourceError)
        return QStringLiteral("trop de fichiers sont ouverts");
    return QStringLiteral("ce dossier est protégé en écriture");
}

QString writeFailure(int error) {
    if (error == ENOSPC || error == EDQUOT)
        return QStringLiteral("le disque est plein");
    if (error == EFBIG)
        return QStringLiteral("le fichier est trop grand pour ce disque");
    return QStringLiteral("l'écriture sur le disque a échoué");
}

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

bool renameOver(const QString& from, const QString& to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// A file replaced by the write, kept under another name beside it until every file is in place.
struct Replaced {
    QString target;
    QString kept; // empty when the target did not exist before
};

void undo(const std::vector<Replaced>& replaced) {
    for (const Replaced& r : replaced) {
        if (r.kept.isEmpty())
            QFile::remove(r.target);
        else
            renameOver(r.kept, r.target);
    }
}

// Moves an existing target aside under a fresh name in its own folder, so that it can come
// back with one rename. Empty when it could not.
QString keepAside(const QString& target) {
    QTemporaryFile slot(target + QStringLiteral(".XXXXXX"));
    slot.setAutoRemove(false);
    if (!slot.open())
        return {};
    slot.close();
    if (!renameOver(target, slot.fileName())) {
        slot.remove();
        return {};
    }
    return slot.fileName();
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

WriteOutcome writeWholeFiles(const QList<WholeFile>& files) {
    std::vector<std::unique_ptr<QSaveFile>> written;
    for (const WholeFile& f : files) {
        auto file = std::make_unique<QSaveFile>(f.path);
        if (!file->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return failed(openFailure(*file, landingPath(f.path)));
        if (const int error = writeAndSync(*file, f.bytes))
            return failed(writeFailure(error)); // the temporary copies go with their QSaveFile
        written.push_back(std::move(file));
    }

    // Every byte is on disk: the renames. The last target needs no copy kept aside, since a
    // failed commit leaves it untouched.
    std::vector<Replaced> replaced;
    for (std::size_t i = 0; i < written.size(); ++i) {
        const QString target = landingPath(files[qsizetype(i)].path);
        Replaced r{target, {}};
        if (i + 1 < written.size() && QFileInfo::exists(target)) {
            r.kept = keepAside(target);
            if (r.kept.isEmpty()) {
                undo(replaced);
                return failed(QStringLiteral("le disque est plein"));
            }
        }
        if (!written[i]->commit()) {
            undo(replaced);
            if (!r.kept.isEmpty())
                renameOver(r.kept, target);
            return failed(QStringLiteral("l'ancien fichier n'a pas pu être remplacé"));
        }
        replaced.push_back(r);
    }
    for (const Replaced& r : replaced)
        if (!r.kept.isEmpty())
            QFile::remove(r.kept);
    return {true, {}};
}

} // namespace files
