#include "files/whole_files.h"

#include "small_disk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

// Failures planted under the writer: these two calls of the C library are found here first,
// and go on to the library's own unless a test planted a failure.
namespace planted {
// The sync that comes after `syncsBeforeFailure` others fails, as on a failing disk (EIO) or
// one that finds itself full only when the pages go out (ENOSPC, EDQUOT).
int syncError = 0;
int syncsBeforeFailure = 0;
// A new name ending so cannot be given to a file: QSaveFile's commit, which links its nameless
// temporary file under the target's name, fails as on a failing disk.
QByteArray refusedName;
} // namespace planted

extern "C" int fsync(int fd) {
    if (planted::syncError != 0 && planted::syncsBeforeFailure-- == 0) {
        errno = planted::syncError;
        return -1;
    }
    static const auto next = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
    return next(fd);
}

extern "C" int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
    if (!planted::refusedName.isEmpty() && QByteArray(to).endsWith(planted::refusedName)) {
        errno = EIO;
        return -1;
    }
    static const auto next = reinterpret_cast<int (*)(int, const char*, int, const char*, int)>(
        ::dlsym(RTLD_NEXT, "linkat"));
    return next(fromFolder, from, toFolder, to, flags);
}

namespace {

using files::WholeFile;
using files::writeWholeFiles;

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(absent)");
}

void put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QStringList names(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
}

TEST(WholeFiles, WriteNewFilesAndReplaceOldOnesKeepingTheirPermissions) {
    QTemporaryDir dir;
    const QString old = dir.filePath(QStringLiteral("ancien.png"));
    put(old, "avant");
    const QFile::Permissions kept = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                    QFile::WriteUser | QFile::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(old, kept));
    const QString fresh = dir.filePath(QStringLiteral("nouveau.pgw"));

    const files::WriteOutcome outcome =
        writeWholeFiles({{old, QByteArray(100000, 'a')}, {fresh, "1.0\n"}});
    EXPECT_TRUE(outcome.written);
    EXPECT_TRUE(outcome.reason.isEmpty());
    EXPECT_EQ(contents(old), QByteArray(100000, 'a'));
    EXPECT_EQ(contents(fresh), "1.0\n");
    EXPECT_EQ(QFileInfo(old).permissions(), kept);
    EXPECT_EQ(names(dir.path()), (QStringList{"ancien.png", "nouveau.pgw"}));
}

// Places no one can write to, even root: nothing is written, not even the files that could be,
// and the reason names what is wrong.
TEST(WholeFiles, AnyFileThatCannotBeOpenedWritesNone) {
    QTemporaryDir dir;
    const QString kept = dir.filePath(QStringLiteral("carte.png"));
    put(kept, "avant");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("dossier")));
    const QString locked = dir.filePath(QStringLiteral("carte.prj"));
    put(locked, "ancien");
    const PinnedFile readOnly(locked, true);
    const QString other = QStringLiteral("Choisissez un autre dossier.");
    const struct {
        QString path;
        QString reason;
        QString remedy;
    } cases[] = {
        {dir.filePath(QStringLiteral("absent/carte.pgw")),
         QStringLiteral("ce dossier n'existe pas"), other},
        {dir.filePath(QStringLiteral("dossier")), QStringLiteral("« dossier » est un dossier"),
         QStringLiteral("Choisissez un autre nom.")},
        {QStringLiteral("/proc/carte.pgw"), QStringLiteral("ce dossier est protégé en écriture"),
         other},
        {locked, QStringLiteral("le fichier « carte.prj » est protégé en écriture"), other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        if (c.path == locked && !readOnly.pinned())
            continue; // no read-only mount here: root writes any file
        const files::WriteOutcome outcome = writeWholeFiles({{kept, "après"}, {c.path, "x"}});
        EXPECT_FALSE(outcome.written);
        EXPECT_EQ(outcome.reason.toStdString(), c.reason.toStdString());
        EXPECT_EQ(outcome.remedy.toStdString(), c.remedy.toStdString());
        EXPECT_EQ(contents(kept), "avant");
        EXPECT_EQ(contents(locked), "ancien");
        EXPECT_EQ(names(dir.path()), (QStringList{"carte.png", "carte.prj", "dossier"}));
    }
}

// Every file goes through a temporary name beside it, its own name and 7 bytes: a name with no
// room for that in its folder is refused before anything is written, counted in bytes (an
// accented letter takes two), and only such a name.
TEST(WholeFiles, ANameTooLongForItsFolderWritesNone) {
    QTemporaryDir dir;
    const QString kept = dir.filePath(QStringLiteral("carte.png"));
    put(kept, "avant");
    const long room = ::pathconf(QFile::encodeName(dir.path()).constData(), _PC_NAME_MAX) - 7;
    ASSERT_GT(room, 10);
    const QString e = QStringLiteral("é");
    const struct {
        QString name;
        bool written;
    } cases[] = {
        {QString(room, u'a'), true},
        {QString(room + 1, u'a'), false},
        {e.repeated(room / 2) + QString(room % 2, u'a'), true},
        {e.repeated(room / 2) + QString(room % 2 + 1, u'a'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QFile::encodeName(c.name).size());
        const QString path = dir.filePath(c.name);
        const files::WriteOutcome outcome = writeWholeFiles({{kept, "après"}, {path, "x"}});
        EXPECT_EQ(outcome.written, c.written);
        if (c.written) {
            EXPECT_EQ(contents(path), "x");
            ASSERT_TRUE(QFile::remove(path));
            put(kept, "avant");
            continue;
        }
        EXPECT_EQ(outcome.reason.toStdString(), "ce nom est trop long");
        EXPECT_EQ(outcome.remedy.toStdString(), "Choisissez un nom plus court.");
        EXPECT_EQ(contents(kept), "avant");
        EXPECT_EQ(names(dir.path()), QStringList{"carte.png"});
    }
}

// The process may write no file past a size: the write fails in the middle of the bytes, as on
// a disk that fills up, with no mount needed.
TEST(WholeFiles, AWriteCutShortLeavesThePreviousFiles) {
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("carte.png"));
    const QString second = dir.filePath(QStringLiteral("carte.pgw"));
    put(first, "avant");
    put(second, "ancien");

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    limit.rlim_cur = 50000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    const files::WriteOutcome outcome =
        writeWholeFiles({{first, QByteArray(1000, 'a')}, {second, QByteArray(70000, 'b')}});
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(outcome.written);
    EXPECT_EQ(outcome.reason, QStringLiteral("le fichier est trop grand pour ce disque"));
    EXPECT_EQ(contents(first), "avant");
    EXPECT_EQ(contents(second), "ancien");
    EXPECT_EQ(names(dir.path()), (QStringList{"carte.pgw", "carte.png"}));
}

// A disk that fills up in the last page of a file: the same, on a real file system.
TEST(WholeFiles, AFullDiskLeavesThePreviousFile) {
    SmallDisk disk(3);
    if (!disk.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    const QString path = disk.filePath(QStringLiteral("carte.png"));
    put(path, "avant");
    const files::WriteOutcome outcome = writeWholeFiles({{path, QByteArray(9000, 'a')}});
    EXPECT_FALSE(outcome.written);
    EXPECT_EQ(outcome.reason, QStringLiteral("le disque est plein"));
    EXPECT_EQ(contents(path), "avant");
    EXPECT_EQ(disk.names(), QStringList{"carte.png"});
}

// A sync that fails is a failed write, whichever file's it is: the bytes may not be on the disk.
// A file system that cannot sync (EINVAL) still writes.
TEST(WholeFiles, ASyncThatFailsLeavesThePreviousFiles) {
    const struct {
        int error;
        int syncsBefore;
        const char* reason;
    } cases[] = {
        {EIO, 0, "l'écriture sur le disque a échoué"},
        {EIO, 1, "l'écriture sur le disque a échoué"},
        {ENOSPC, 1, "le disque est plein"},
        {EDQUOT, 0, "le disque est plein"},
        {EINVAL, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.error) + " after " + std::to_string(c.syncsBefore));
        QTemporaryDir dir;
        const QString first = dir.filePath(QStringLiteral("carte.png"));
        const QString second = dir.filePath(QStringLiteral("carte.pgw"));
        put(first, "avant");
        put(second, "ancien");
        planted::syncError = c.error;
        planted::syncsBeforeFailure = c.syncsBefore;
        const files::WriteOutcome outcome = writeWholeFiles({{first, "après"}, {second, "1.0\n"}});
        planted::syncError = 0;
        EXPECT_EQ(outcome.reason.toStdString(), c.reason);
        EXPECT_EQ(outcome.written, c.error == EINVAL);
        EXPECT_EQ(contents(first), c.error == EINVAL ? "après" : "avant");
        EXPECT_EQ(contents(second), c.error == EINVAL ? "1.0\n" : "ancien");
        EXPECT_EQ(names(dir.path()), (QStringList{"carte.pgw", "carte.png"}));
    }
}

// When a file cannot be put in place, every file put in place before it goes back to what it
// was under its own name, a new one goes, and nothing is left beside them. The file that cannot
// be put in place: a mount point, as a file the system holds is, either the second, moved aside
// before its new bytes come, or the last, replaced as they come; or a file whose new bytes
// cannot take its name, the second, moved aside, or the last, new.
TEST(WholeFiles, AReplacementThatFailsPutsBackEveryEarlierFile) {
    const struct {
        const char* name;
        bool pin;
        const char* reason;
    } cases[] = {
        {"b.png", true, "l'ancien fichier « b.png » n'a pas pu être remplacé"},
        {"c.png", true, "l'ancien fichier « c.png » n'a pas pu être remplacé"},
        {"b.png", false, "l'ancien fichier « b.png » n'a pas pu être remplacé"},
        {"c.png", false, "« c.png » n'a pas pu être créé"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.pin ? " pinned" : " refused"));
        QTemporaryDir dir;
        const QString first = dir.filePath(QStringLiteral("a.png"));
        const QString second = dir.filePath(QStringLiteral("b.png"));
        put(first, "avant a");
        put(second, "avant b");
        std::optional<PinnedFile> pinned;
        if (c.pin) {
            put(dir.filePath(QString::fromUtf8(c.name)), "avant b");
            pinned.emplace(dir.filePath(QString::fromUtf8(c.name)));
            if (!pinned->pinned())
                continue; // no file can be bound here
        }
        const QStringList before = names(dir.path());

        planted::refusedName = c.pin ? QByteArray() : QByteArray("/") + c.name;
        const files::WriteOutcome outcome = writeWholeFiles(
            {{first, "A"}, {second, "B"}, {dir.filePath(QStringLiteral("c.png")), "C"}});
        planted::refusedName.clear();
        EXPECT_FALSE(outcome.written);
        EXPECT_EQ(outcome.reason.toStdString(), c.reason);
        EXPECT_EQ(contents(first), "avant a");
        EXPECT_EQ(contents(second), "avant b");
        EXPECT_EQ(names(dir.path()), before);
    }
}

// Names that would describe another picture beside the files written go with the write: all
// of it is done, or none of it. A link goes, not the file it leads to; a folder stays.
TEST(WholeFiles, StaleNamesGoWithTheWrite) {
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("carte.png"));
    const QString world = dir.filePath(QStringLiteral("carte.pgw"));
    const QString link = dir.filePath(QStringLiteral("carte.prj"));
    const QString elsewhere = dir.filePath(QStringLiteral("ailleurs.prj"));
    put(picture, "avant");
    put(world, "ancien");
    put(elsewhere, "autre");
    ASSERT_TRUE(QFile::link(elsewhere, link));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("carte.points")));
    const QStringList stale{link, world, dir.filePath(QStringLiteral("carte.points")),
                            dir.filePath(QStringLiteral("carte.png.aux.xml"))};
    const QStringList before = names(dir.path());
    auto expectAsBefore = [&] {
        EXPECT_EQ(names(dir.path()), before);
        EXPECT_EQ(contents(picture), "avant");
        EXPECT_EQ(contents(world), "ancien");
        EXPECT_TRUE(QFileInfo(link).isSymLink());
    };

    // A stale name that cannot go; a file that cannot be replaced once they went.
    QTemporaryDir other;
    const QString held = other.filePath(QStringLiteral("tenu.png"));
    put(held, "tenu");
    const struct {
        QString pinnedPath;
        QList<WholeFile> files;
        QString reason;
    } failures[] = {
        {world,
         {{picture, "après"}},
         QStringLiteral("l'ancien fichier « carte.pgw » n'a pas pu être retiré")},
        {held,
         {{picture, "après"}, {held, "x"}},
         QStringLiteral("l'ancien fichier « tenu.png » n'a pas pu être remplacé")},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.pinnedPath.toStdString());
        const PinnedFile pinned(f.pinnedPath);
        if (!pinned.pinned())
            GTEST_SKIP() << "no file can be bound here";
        const files::WriteOutcome outcome = writeWholeFiles(f.files, stale);
        EXPECT_FALSE(outcome.written);
        EXPECT_EQ(outcome.reason.toStdString(), f.reason.toStdString());
        expectAsBefore();
        EXPECT_EQ(names(other.path()), QStringList{"tenu.png"});
    }

    const files::WriteOutcome outcome = writeWholeFiles({{picture, "après"}}, stale);
    EXPECT_TRUE(outcome.written) << outcome.reason.toStdString();
    EXPECT_EQ(contents(picture), "après");
    EXPECT_EQ(contents(elsewhere), "autre");
    EXPECT_EQ(names(dir.path()), (QStringList{"ailleurs.prj", "carte.png", "carte.points"}));
}

// The files are renamed into place one after the other. When a later one cannot be, the
// earlier ones are undone: here the disk has just enough room left for the temporary copies,
// and none to keep the existing second file aside while it is replaced.
TEST(WholeFiles, AReplacementThatFailsUndoesTheEarlierOnes) {
    const int kFiles = 1 + 2 + 3; // the root, two files already there, three temporary copies
    SmallDisk disk(16, kFiles);
    if (!disk.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    const QString first = disk.filePath(QStringLiteral("a.png"));
    const QString second = disk.filePath(QStringLiteral("b.png"));
    const QString third = disk.filePath(QStringLiteral("c.png"));
    const QString other = disk.filePath(QStringLiteral("autre"));
    put(second, "avant");
    put(other, "");

    const QList<WholeFile> three{{first, "A"}, {second, "B"}, {third, "C"}};
    const files::WriteOutcome outcome = writeWholeFiles(three);
    EXPECT_FALSE(outcome.written);
    EXPECT_EQ(outcome.reason, QStringLiteral("le disque est plein"));
    EXPECT_EQ(contents(second), "avant");
    EXPECT_EQ(disk.names(), (QStringList{"autre", "b.png"}));

    // With one file more, the same write goes through and keeps nothing aside.
    QFile::remove(other);
    const files::WriteOutcome again = writeWholeFiles(three);
    EXPECT_TRUE(again.written) << again.reason.toStdString();
    EXPECT_EQ(contents(first) + contents(second) + contents(third), "ABC");
    EXPECT_EQ(disk.names(), (QStringList{"a.png", "b.png", "c.png"}));
}

// A symbolic link is written through: the file it names changes, the link stays a link, and
// landingPath() names that file, at the end of a chain of links and for a dangling one too.
TEST(WholeFiles, ALinkIsWrittenThroughToTheFileItNames) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("ailleurs")));
    const QString target = dir.filePath(QStringLiteral("ailleurs/carte.png"));
    put(target, "avant");
    const QString link = dir.filePath(QStringLiteral("lien.png"));
    const QString chain = dir.filePath(QStringLiteral("chaine.png"));
    const QString dangling = dir.filePath(QStringLiteral("perdu.png"));
    ASSERT_TRUE(QFile::link(QStringLiteral("ailleurs/carte.png"), link)); // relative to its folder
    ASSERT_TRUE(QFile::link(link, chain));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("ailleurs/absent.png")), dangling));

    EXPECT_EQ(files::landingPath(link), target);
    EXPECT_EQ(files::landingPath(chain), target);
    EXPECT_EQ(files::landingPath(dangling), dir.filePath(QStringLiteral("ailleurs/absent.png")));
    EXPECT_EQ(files::landingPath(target), target);

    EXPECT_TRUE(writeWholeFiles({{chain, "après"}}).written);
    EXPECT_EQ(contents(target), "après");
    EXPECT_TRUE(QFileInfo(chain).isSymLink());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(names(dir.filePath(QStringLiteral("ailleurs"))), QStringList{"carte.png"});
}

} // namespace
