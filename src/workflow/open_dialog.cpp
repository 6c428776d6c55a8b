#include "workflow/open_dialog.h"

#include "workflow/picture_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QTranslator>

void configureOpenDialog(QFileDialog& dialog) {
    // A desktop's native dialog matches patterns in its own way and language; Qt's own one
    // honours the filter flags below and the loaded translations.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setModal(true);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(qtFilter(QStringLiteral("Images JPEG, BMP, GIF|*.jpg;*.bmp;*.gif")));
    // The name filters match without regard to case unless QDir::CaseSensitive is set.
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
}

bool installFrenchTranslations(QCoreApplication& app) {
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_fr"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
