#pragma once
// The save dialog of every writer of the program (the view's picture, and any export).

#include <QString>

class QWidget;

// Asks where to save: Qt's own dialog (not the desktop's), modal, titled `title`, with the one
// filter entry `filter` (for example "Images PNG (*.png)"), `suffix` added to a name typed
// without one, and `proposedName` proposed, the columns as fitColumns leaves them. Empty when
// cancelled.
// It opens in the folder of the name chosen in the previous save dialog of this run, whichever
// writer asked (Qt's default before the first, or when that folder has gone).
// A chosen name that is a symbolic link is written through to the file it names (see
// files::writeWholeFiles), so the question is about that file, wherever it lies: whether to
// replace it, or, when the link leads nowhere, whether to create it. Qt's own question would
// name the link, and would not be asked at all for a link that leads nowhere.
QString askSaveName(QWidget* parent, const QString& title, const QString& filter,
                    const QString& suffix, const QString& proposedName);
