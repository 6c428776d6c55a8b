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

namespace {

// Qt 6.4's French translations lack the file types that its file-icon provider names; the
// dialog's "Type" column would read "Folder".
class FileTypeTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        static const struct {
            const char* source;
            const char* french;
        } texts[] = {{"Folder", "Dossier"}, {"Drive", "Lecteur"},      {"File", "Fichier"},
                     {"Alias", "Alias"},    {"Shortcut", "Raccourci"}, {"Unknown", "Inconnu"}};
        for (const auto& t : texts)
            if (qstrcmp(source, t.source) == 0)
                return QString::fromUtf8(t.french);
        return {};
    }
};

} // namespace

bool installFrenchTranslations(QCoreApplication& app) {
    QCoreApplication::installTranslator(new FileTypeTexts(&app));
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_fr"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
