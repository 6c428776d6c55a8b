/*
 * Tests for saving the shown result canvas. Each test drives a fresh window to a result and queues
 * answers for the modal dialogs, which ModalAnswers plays in order. It then presses Ctrl+S, or
 * calls saveCanvas directly, and checks the notice text, the files left on disk and whether the
 * save dialog came back. The full-disk test needs a small tmpfs from SmallDisk and is skipped
 * where none can be mounted.
 */
#include "modal_answers.h"
#include "small_disk.h"
#include "window_driver.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <functional>

namespace {

// The cast assumes the notice control is a QLabel.
QString notice(WindowDriver& d) {
    return static_cast<QLabel*>(d.controls().widget(Ctl::notice))->text();
}

// Returns the first shown canvas of the three, in this order, or a null image when none is shown,
// so a comparison fails instead of crashing.
QImage shownCanvas(WindowDriver& d) {
    for (Ctl c : {Ctl::Picture3, Ctl::Picture7, Ctl::Picture10})
        if (d.controls().isShown(c))
            return d.surface(c).image();
    return {};
}

// "(absent)" lets a missing file be compared by value against the "avant" bytes written
// beforehand.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(absent)");
}

// The window is activated first so that the shortcut sent to its window handle reaches it.
void pressSave(WindowDriver& d) {
    d.window->activateWindow();
    QTest::keyClick(d.window->windowHandle(), Qt::Key_S, Qt::ControlModifier);
}

// After "Non" the save dialog comes back: noted, and closed.
ModalAnswers::Step saveDialogLeftUp(bool& stayed) {
    // Rejecting the dialog closes it, so the queued answers can finish and done() becomes true.
    return ModalAnswers::on<QFileDialog>([&stayed](QFileDialog* dialog) {
        stayed = true;
        dialog->reject();
    });
}

// A disk that fills up within the last page of the new file: the failure is said, the previous
// picture stays whole under its name and no temporary copy is left.
TEST(Saving, OntoAFullDiskKeepsThePreviousFile) {
    WindowDriver d;
    d.reachResult();
    // The canvas is encoded in memory only to learn how large the new file will be.
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(shownCanvas(d).save(&buffer, "PNG"));
    // More than two pages, so that the new file spans more than one page and the disk can fill
    // partway through it.
    ASSERT_GT(png.size(), 2 * SmallDisk::kPage);
    QImage previous(40, 30, QImage::Format_RGB32);
    previous.fill(Qt::darkGreen);

    // The disk holds as many pages as the new file needs, but the previous file already takes one,
    // so the write runs out within the new file's last page.
    SmallDisk disk(SmallDisk::pagesFor(png.size())); // the previous file's page short
    if (!disk.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    const QString path = disk.filePath(QStringLiteral("correspondance.png"));
    ASSERT_TRUE(previous.save(path, "PNG"));
    const qint64 previousSize = QFileInfo(path).size();
    // The previous file must fit in exactly one page for the page count above to hold.
    ASSERT_EQ(SmallDisk::pagesFor(previousSize), 1);

    EXPECT_FALSE(d.window->resultViewing().saveCanvas(path));
    EXPECT_EQ(notice(d).toStdString(), "L'image n'a pas pu être enregistrée : le disque est plein. "
                                       "Choisissez un autre dossier.");
    EXPECT_EQ(QFileInfo(path).size(), previousSize);
    EXPECT_EQ(QImage(path).convertToFormat(QImage::Format_RGB32), previous);
    // Only the original name is left, so no temporary copy of the new file remains.
    EXPECT_EQ(disk.names().join(u' ').toStdString(), "correspondance.png");
}

// Ctrl+S onto a symbolic link: the question names the file the link leads to, in its own
// folder, and only "Oui" writes it; "Non", as Entrée, leaves the save dialog up to choose again.
TEST(Saving, OntoALinkAsksAboutTheFileItLeadsTo) {
    enum class Answer { Yes, No, Enter };
    // Every answer is tried both with a target that exists and with a link that leads nowhere.
    const struct {
        const char* name;
        bool targetThere;
        Answer answer;
    } cases[] = {{"existing, yes", true, Answer::Yes},
                 {"existing, no", true, Answer::No},
                 {"existing, Entrée", true, Answer::Enter},
                 {"leading nowhere, yes", false, Answer::Yes},
                 {"leading nowhere, no", false, Answer::No},
                 {"leading nowhere, Entrée", false, Answer::Enter}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WindowDriver d;
        d.reachResult();
        QTemporaryDir dir;
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("ailleurs")));
        // The target sits in a subfolder, so the question must name a path outside the link's own
        // folder.
        const QString target = dir.filePath(QStringLiteral("ailleurs/carte.png"));
        if (c.targetThere) {
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("avant");
        }
        const QString link = dir.filePath(QStringLiteral("lien.png"));
        // QFile::link makes `link` a symbolic link pointing at `target`.
        ASSERT_TRUE(QFile::link(target, link));

        QString question;
        bool dialogStayed = false;
        std::vector<ModalAnswers::Step> steps{
            ModalAnswers::on<QFileDialog>([&](QFileDialog* dialog) {
                typeName(dialog, link);
                // The accept is queued, so it runs from the dialog's own event loop after this
                // callback has returned.
                QMetaObject::invokeMethod(dialog, &QDialog::accept, Qt::QueuedConnection);
            }),
            ModalAnswers::on<QMessageBox>([&](QMessageBox* box) {
                question = box->text();
                // Return presses the box's default button, which must act as "Non" here.
                if (c.answer == Answer::Enter)
                    QTest::keyClick(box, Qt::Key_Return);
                else
                    box->button(c.answer == Answer::Yes ? QMessageBox::Yes : QMessageBox::No)
                        ->click();
            })};
        const bool yes = c.answer == Answer::Yes;
        // For "Non" and Entrée, a third step expects the save dialog to come back.
        if (!yes)
            steps.push_back(saveDialogLeftUp(dialogStayed));
        ModalAnswers answers(std::move(steps));
        pressSave(d);
        EXPECT_TRUE(QTest::qWaitFor([&] { return answers.done(); }, 5000));

        // The wording depends on whether the target exists, and %1 is the target's full path.
        const QString expected =
            c.targetThere ? QStringLiteral("« lien.png » est un lien vers le fichier « %1 ».\n"
                                           "Voulez-vous remplacer ce fichier ?")
                                .arg(target)
                          : QStringLiteral("« lien.png » est un lien vers « %1 », qui n'existe "
                                           "pas.\nVoulez-vous créer ce fichier ?")
                                .arg(target);
        EXPECT_EQ(question.toStdString(), expected.toStdString());
        // The link is still a link, so the file was written through it and did not replace it.
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        if (yes) {
            EXPECT_EQ(QImage(target).convertToFormat(QImage::Format_RGB32), shownCanvas(d));
            EXPECT_TRUE(notice(d).startsWith(
                QStringLiteral("Image enregistrée : lien.png (1454 × 1378 pixels), placée")))
                << notice(d).toStdString();
        } else {
            EXPECT_TRUE(dialogStayed);
            EXPECT_EQ(contents(target), c.targetThere ? "avant" : "(absent)");
            // QDir::System also lists a dangling link. Only the subfolder and the link may remain,
            // with no temporary file beside them.
            EXPECT_EQ(
                QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                (QStringList{"ailleurs", "lien.png"}));
        }
        // carte.png exists afterwards only if it was there before or "Oui" created it.
        EXPECT_EQ(QDir(dir.filePath(QStringLiteral("ailleurs"))).entryList(QDir::Files),
                  c.targetThere || yes ? QStringList{"carte.png"} : QStringList{});
    }
}

// A name typed with another ending is saved with ".png" added: the question before replacing
// names that file, and only "Oui" replaces it; "Non" leaves the save dialog up.
TEST(Saving, TheQuestionIsAboutTheFileSaved) {
    for (const bool answer : {true, false}) {
        SCOPED_TRACE(answer ? "Oui" : "Non");
        WindowDriver d;
        d.reachResult();
        QTemporaryDir dir;
        // The file already on disk carries the name the typed one becomes once ".png" is added.
        const QString target = dir.filePath(QStringLiteral("vue.2024.png"));
        {
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("avant");
        }
        QString question;
        bool dialogStayed = false;
        std::vector<ModalAnswers::Step> steps{
            typeNameAndSave(dir.filePath(QStringLiteral("vue.2024"))),
            ModalAnswers::on<QMessageBox>([&](QMessageBox* box) {
                question = box->text();
                box->button(answer ? QMessageBox::Yes : QMessageBox::No)->click();
            })};
        if (!answer)
            steps.push_back(saveDialogLeftUp(dialogStayed));
        ModalAnswers answers(std::move(steps));
        pressSave(d);
        EXPECT_TRUE(QTest::qWaitFor([&] { return answers.done(); }, 5000));

        EXPECT_EQ(question.toStdString(), "« vue.2024.png » existe déjà.\nVoulez-vous le "
                                          "remplacer ?");
        if (answer)
            EXPECT_EQ(QImage(target).convertToFormat(QImage::Format_RGB32), shownCanvas(d));
        else
            EXPECT_EQ(contents(target), "avant");
        EXPECT_EQ(dialogStayed, !answer);
        // No file is ever made under the name exactly as typed.
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("vue.2024"))));
    }
}

// Each save dialog of the run opens in the folder of the previous save, with the name proposed
// again; a cancelled dialog changes nothing.
TEST(Saving, TheNextDialogOpensInThePreviousSavesFolder) {
    WindowDriver d;
    d.reachResult();
    QTemporaryDir dir;
    // Canonical paths keep links in the temporary location from making equal folders compare
    // unequal.
    const QString folder = QFileInfo(dir.path()).canonicalFilePath();

    struct Seen {
        QString folder;
        QString name;
    };
    std::vector<Seen> seen;
    // Records the folder each dialog opens in and the name proposed in its file-name field.
    const auto look = [&](QFileDialog* dialog) {
        seen.push_back({QFileInfo(dialog->directory().absolutePath()).canonicalFilePath(),
                        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text()});
    };
    // Each call answers a single file dialog and waits until that answer has been played.
    const auto save = [&](const std::function<void(QFileDialog*)>& answer) {
        ModalAnswers answers({ModalAnswers::on<QFileDialog>(answer)});
        pressSave(d);
        EXPECT_TRUE(QTest::qWaitFor([&] { return answers.done(); }, 5000));
    };
    // Only this first save writes a file. The two dialogs after it are cancelled.
    save([&](QFileDialog* dialog) {
        look(dialog);
        typeName(dialog, dir.filePath(QStringLiteral("vue.png")));
        QMetaObject::invokeMethod(dialog, &QDialog::accept, Qt::QueuedConnection);
    });
    ASSERT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("vue.png"))));
    save([&](QFileDialog* dialog) {
        look(dialog);
        dialog->reject();
    });
    save([&](QFileDialog* dialog) {
        look(dialog);
        dialog->reject();
    });

    ASSERT_EQ(seen.size(), 3u);
    // The first dialog opens somewhere other than the temporary folder, so the later matches come
    // from the save.
    EXPECT_NE(seen[0].folder, folder);
    EXPECT_EQ(seen[1].folder.toStdString(), folder.toStdString());
    // After a cancelled dialog, the next one still opens in the saved folder.
    EXPECT_EQ(seen[2].folder.toStdString(), folder.toStdString());
    // The proposed name stays "correspondance.png" even after a save under "vue.png".
    for (const Seen& s : seen)
        EXPECT_EQ(s.name.toStdString(), "correspondance.png");
}

} // namespace
