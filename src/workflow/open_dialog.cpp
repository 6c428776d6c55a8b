#include "workflow/open_dialog.h"

#include <QDir>
#include <QFileDialog>

void configureOpenDialog(QFileDialog& dialog) {
    // A desktop's native dialog matches patterns in its own way and language; Qt's own one
    // honours the filter flags below and the loaded translations.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setModal(true);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Images JPEG, BMP, GIF (*.jpg *.bmp *.gif)"));
    // The name filters match without regard to case unless QDir::CaseSensitive is set.
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
}
