#include "workflow/save_dialog.h"

#include "files/whole_files.h"
#include "workflow/open_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace {

class SaveDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void accept() override {
        const QString chosen = selectedFiles().value(0);
        const QFileInfo info(chosen);
        if (!info.isSymLink() || info.isDir()) {
            QFileDialog::accept();
            return;
        }
        const QString landing = files::landingPath(chosen);
        const QString question =
            QFileInfo::exists(landing)
                ? QStringLiteral("« %1 » est un lien vers le fichier « %2 ».\nVoulez-vous "
                                 "remplacer ce fichier ?")
                : QStringLiteral("« %1 » est un lien vers « %2 », qui n'existe pas.\nVoulez-vous "
                                 "créer ce fichier ?");
        QMessageBox box(QMessageBox::Warning, windowTitle(),
                        question.arg(info.fileName(), QDir::toNativeSeparators(landing)),
                        QMessageBox::Yes | QMessageBox::No, this);
        box.setDefaultButton(QMessageBox::No);
        if (box.exec() != QMessageBox::Yes)
            return;
        // Answered: Qt's own question about the link's name would only repeat it.
        setOption(DontConfirmOverwrite, true);
        QFileDialog::accept();
        setOption(DontConfirmOverwrite, false);
    }
};

QString& lastFolder() {
    static QString folder;
    return folder;
}

} // namespace

QString askSaveName(QWidget* parent, const QString& title, const QString& filter,
                    const QString& suffix, const QString& proposedName) {
    SaveDialog dialog(parent, title);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setModal(true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(filter);
    dialog.setDefaultSuffix(suffix);
    if (!lastFolder().isEmpty() && QDir(lastFolder()).exists())
        dialog.setDirectory(lastFolder());
    dialog.selectFile(proposedName);
    fitColumns(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QString chosen = dialog.selectedFiles().value(0);
    lastFolder() = QFileInfo(chosen).absolutePath();
    return chosen;
}
