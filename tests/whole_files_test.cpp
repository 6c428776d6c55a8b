#include "files/whole_files.h"

#include "small_disk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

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
    const struct {
        QString path;
        QString reason;
    } cases[] = {
        {dir.filePath(QStringLiteral("absent/carte.pgw")),
         QStringLiteral("ce dossier n'existe pas")},
        {dir.filePath(QStringLiteral("dossier")), QStringLiteral("ce nom est celui d'un dossier")},
        {QStringLiteral("/proc/carte.pgw"), QStringLiteral("ce dossier est protégé en écriture")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const files::WriteOutcome outcome = writeWholeFiles({{kept, "après"}, {c.path, "x"}});
        EXPECT_FALSE(outcome.written);
        EXPECT_EQ(outcome.reason, c.reason);
        EXPECT_EQ(contents(kept), "avant");
        EXPECT_EQ(names(dir.path()), (QStringList{"carte.png", "dossier"}));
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
