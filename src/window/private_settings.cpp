#include "window/private_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kLockName = QStringLiteral(".en-cours");

QString& currentFolder() {
    static QString folder;
    return folder;
}

// Whether the run that made `folder` has ended: nobody holds its lock any more.
bool runEnded(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder + QLatin1Char('/') + kLockName).constData(),
                          O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false; // not one of ours, or one still being made
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

void removeEndedFoldersNow() {
    // A plain walk of the temporary folder, which may hold many entries: only the names that
    // start with the prefix are looked at further.
    const QString temp = QDir::tempPath();
    DIR* dir = ::opendir(QFile::encodeName(temp).constData());
    if (!dir)
        return;
    const std::size_t prefixLength = std::strlen(kPrivateSettingsPrefix);
    QStringList ended;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strncmp(entry->d_name, kPrivateSettingsPrefix, prefixLength) != 0)
            continue;
        const QString folder = temp + QLatin1Char('/') + QFile::decodeName(entry->d_name);
        struct stat status;
        if (::lstat(QFile::encodeName(folder).constData(), &status) == 0 &&
            S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() && runEnded(folder))
            ended.push_back(folder);
    }
    ::closedir(dir);
    for (const QString& folder : ended)
        QDir(folder).removeRecursively();
}

} // namespace

void removeEndedSettingsFolders() {
    static std::once_flag done;
    std::call_once(done, removeEndedFoldersNow);
}

namespace {

// Takes the folder's lock for the rest of the run. The lock file shows up under its name
// already locked, so that another run starting meanwhile never takes this one for ended.
// -1 on failure.
int lockFolder(const QString& folder) {
    QByteArray made = QFile::encodeName(folder + QStringLiteral("/.verrou-XXXXXX"));
    const int fd = ::mkostemp(made.data(), O_CLOEXEC);
    if (fd < 0)
        return -1;
    const QByteArray name = QFile::encodeName(folder + QLatin1Char('/') + kLockName);
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::rename(made.constData(), name.constData()) == 0)
        return fd;
    ::unlink(made.constData());
    ::close(fd);
    return -1;
}

} // namespace

void keepSettingsPrivate(QCoreApplication& app) {
    removeEndedSettingsFolders();
    auto* folder =
        new QTemporaryDir(QDir::tempPath() + QLatin1Char('/') +
                          QString::fromLatin1(kPrivateSettingsPrefix) + QStringLiteral("XXXXXX"));
    const int lock = folder->isValid() ? lockFolder(folder->path()) : -1;
    QObject::connect(&app, &QObject::destroyed, [folder, lock] {
        delete folder;
        if (lock >= 0)
            ::close(lock);
        currentFolder().clear();
    });
    currentFolder() = folder->isValid() ? folder->path() : QString();
    const QString path = folder->isValid() ? folder->path() : QStringLiteral("/nonexistent");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, path);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, path);
}

QString privateSettingsFolder() {
    return currentFolder();
}
