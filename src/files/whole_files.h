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
    // enregistré(e) : ", for example "le disque est plein" or "« carte.prj » est un dossier":
    // it names the file at fault by its name alone, never its folder, so that it fits the line
    // under the map. Empty when written.
    QString reason;
    // What to do about it, a French sentence: "Choisissez un autre dossier.", or another name
    // when the name is at fault. Empty when written.
    QString remedy;
};

// Writes every file of `files` and removes every name of `removed` that is there, or does none
// of it. A path of `files` that is a symbolic link (or a chain of them) writes the file it
// finally names, which is where landingPath() says; the link stays. A name of `removed` goes
// itself, a link rather than the file it leads to; a folder of that name stays.
// Each file goes through a temporary name beside it, its name and 7 bytes: a name without room
// for that in its folder is refused before anything is written ("ce nom est trop long").
// The removed names are moved aside first, then the targets replaced one after the other once
// all their bytes are on disk; should a step fail, the ones already made are undone (the
// previous files come back under their names, nothing is left beside them).
WriteOutcome writeWholeFiles(const QList<WholeFile>& files, const QStringList& removed = {});

// The file a write to `path` replaces or creates: `path` itself, or, when it is a symbolic
// link, the end of its chain of links (which may not exist). Relative links are resolved
// against their own folder.
QString landingPath(const QString& path);

} // namespace files
