#pragma once
// Writing files whole or not at all. Every writer of the program goes through here: the bytes
// are computed first, then written beside their target under another name, checked on disk,
// and only then renamed over the target. A failure at any point leaves every target as it was
// (the previous file, or no file) and no temporary file behind.

#include <QByteArray>
#include <QList>
#include <QString>

namespace files {

struct WholeFile {
    QString path;
    QByteArray bytes;
};

struct WriteOutcome {
    bool written = false;
    // Why nothing was written, a short French clause to follow "… n'a pas pu être
    // enregistré(e) : ", for example "le disque est plein", naming no path so that it fits the
    // line under the map; empty when written.
    QString reason;
};

// Writes every file of `files`, or none of them. A path that is a symbolic link (or a chain
// of them) writes the file it finally names, which is where landingPath() says; the link stays.
// The targets are replaced one after the other once all their bytes are on disk; should a
// replacement fail, the ones already made are undone (the previous files come back under their
// names).
WriteOutcome writeWholeFiles(const QList<WholeFile>& files);

// The file a write to `path` replaces or creates: `path` itself, or, when it is a symbolic
// link, the end of its chain of links (which may not exist). Relative links are resolved
// against their own folder.
QString landingPath(const QString& path);

} // namespace files
