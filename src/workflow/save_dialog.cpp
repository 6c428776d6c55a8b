#include "workflow/save_dialog.h"

#include "files/whole_files.h"
#include "workflow/open_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace {

// The file a save writes: the name chosen, with "." + `suffix` added unless it ends so (any
// case).
QString savedName(const QString& chosen, const QString& suffix) {
    const QString end = u'.' + suffix;
    return chosen.endsWith(end, Qt::CaseInsensitive) ? chosen : chosen + end;
}

class SaveDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void accept() override {
        const QString typed = selectedFiles().value(0);
        if (typed.isEmpty() || QFileInfo(typed).isDir()) {
            QFileDialog::accept(); // Qt opens the folder
            return;
        }
        const QString chosen = savedName(typed, defaultSuffix());
        const QFileInfo info(chosen);
        if (chosen == typed && !info.isSymLink()) {
            QFileDialog::accept(); // with Qt's own question before replacing a file
            return;
        }
        // The file written is not the one Qt would ask about: the question is asked here.
        QString question;
        if (info.isSymLink()) {
            const QString landing = files::landingPath(chosen);
            question = (QFileInfo::exists(landing)
                            ? QStringLiteral("« %1 » est un lien vers le fichier « %2 ».\nVoulez-"
                                             "vous remplacer ce fichier ?")
                            : QStringLiteral("« %1 » est un lien vers « %2 », qui n'existe pas."
                                             "\nVoulez-vous créer ce fichier ?"))
                           .arg(info.fileName(), QDir::toNativeSeparators(landing));
        } else if (info.exists() && !info.isDir()) {
            question = QStringLiteral("« %1 » existe déjà.\nVoulez-vous le remplacer ?")
                           .arg(info.fileName());
        }
        if (!question.isEmpty()) {
            QMessageBox box(QMessageBox::Warning, windowTitle(), question,
                            QMessageBox::Yes | QMessageBox::No, this);
            box.setDefaultButton(QMessageBox::No);
            if (box.exec() != QMessageBox::Yes)
                return;
        }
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
    const QString chosen = savedName(dialog.selectedFiles().value(0), suffix);
    lastFolder() = QFileInfo(chosen).absolutePath();
    return chosen;
}
