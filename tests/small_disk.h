#pragma once
// A tiny disk for writes that run out of room: a tmpfs of a few pages mounted on a temporary
// folder. Mounting needs root and a kernel that allows it; tests skip when mounted() is false.

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <sys/mount.h>

class SmallDisk {
public:
    static constexpr qint64 kPage = 4096; // tmpfs counts its size in pages

    // Room for `pages` pages of file data and, when `inodes` is not 0, that many files and
    // folders, its own root included.
    explicit SmallDisk(qint64 pages, int inodes = 0) {
        QByteArray options = "size=" + QByteArray::number(pages * kPage);
        if (inodes > 0)
            options += ",nr_inodes=" + QByteArray::number(inodes);
        mounted_ =
            dir_.isValid() && ::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs",
                                      MS_NOSUID | MS_NODEV, options.constData()) == 0;
    }
    ~SmallDisk() {
        if (mounted_)
            ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    QString filePath(const QString& name) const { return dir_.filePath(name); }
    // Every name on the disk, hidden ones too.
    QStringList names() const {
        return QDir(dir_.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    // The pages a file of `bytes` bytes takes.
    static qint64 pagesFor(qint64 bytes) { return (bytes + kPage - 1) / kPage; }

private:
    QTemporaryDir dir_; // unmounted before it is removed
    bool mounted_ = false;
};

// A file bound onto itself: a mount point, which no rename can replace or move (EBUSY), and,
// when `readOnly`, which no one can write, root included. Mounting needs root, as above; tests
// skip when pinned() is false. Declared after the folder that holds the file, so that it goes
// first.
class PinnedFile {
public:
    explicit PinnedFile(const QString& path, bool readOnly = false)
        : path_(QFile::encodeName(path)) {
        pinned_ = ::mount(path_.constData(), path_.constData(), nullptr, MS_BIND, nullptr) == 0;
        if (pinned_ && readOnly &&
            ::mount(nullptr, path_.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                    nullptr) != 0) {
            ::umount2(path_.constData(), MNT_DETACH);
            pinned_ = false;
        }
    }
    ~PinnedFile() {
        if (pinned_)
            ::umount2(path_.constData(), MNT_DETACH);
    }
    PinnedFile(const PinnedFile&) = delete;
    PinnedFile& operator=(const PinnedFile&) = delete;

    bool pinned() const { return pinned_; }

private:
    QByteArray path_;
    bool pinned_ = false;
};
