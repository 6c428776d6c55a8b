#pragma once
// The save dialog of every writer of the program (the view's picture, and any export).

#include <QString>

class QWidget;

// Asks where to save: Qt's own dialog (not the desktop's), modal, titled `title`, with the one
// filter entry `filter` (for example "Images PNG (*.png)"), and `proposedName` proposed, the
// columns as fitColumns leaves them. Empty when cancelled.
// The name returned ends with "." + `suffix` (any case): a name typed with another ending, or
// none, gets it added ("lacs.2024" is saved as "lacs.2024.png"), since the file is of that kind
// and the files written beside it are found by it. The question before replacing a file is
// about the file so named.
// It opens in the folder of the name chosen in the previous save dialog of this run, whichever
// writer asked (Qt's default before the first, or when that folder has gone).
// A chosen name that is a symbolic link is written through to the file it names (see
// files::writeWholeFiles), so the question is about that file, wherever it lies: whether to
// replace it, or, when the link leads nowhere, whether to create it. Qt's own question would
// name the link, and would not be asked at all for a link that leads nowhere.
QString askSaveName(QWidget* parent, const QString& title, const QString& filter,
                    const QString& suffix, const QString& proposedName);
