#include "workflow/open_dialog.h"

#include "window/application_look.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <set>

namespace {

// A folder of empty files with the given names.
struct Folder {
    QTemporaryDir dir;
    explicit Folder(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            QFile file(dir.filePath(QString::fromUtf8(name)));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << name;
        }
    }
};

// A configured dialog shown on `folder`, once the folder is listed.
void showOn(QFileDialog& dialog, const QString& folder) {
    configureOpenDialog(dialog);
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
    dialog.setDirectory(folder);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !loaded.isEmpty(); }, 5000));
}

std::set<QString> offeredNames(const QFileDialog& dialog) {
    auto* view = dialog.findChild<QListView*>("listView");
    std::set<QString> names;
    if (view == nullptr)
        return names;
    const QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row)
        names.insert(model->index(row, 0, view->rootIndex()).data().toString());
    return names;
}

std::string joined(const std::set<QString>& names) {
    return QStringList(names.begin(), names.end()).join(u", ").toStdString();
}

TEST(OpenDialog, ShowsTheOneFilterAndOffersItsPicturesWhateverTheCase) {
    Folder folder{"CARTE.JPG", "b.bmp", "c.GiF", "d.png"};
    QFileDialog dialog;
    ASSERT_NO_FATAL_FAILURE(showOn(dialog, folder.dir.path()));

    auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
    ASSERT_NE(types, nullptr);
    ASSERT_EQ(types->count(), 1);
    EXPECT_EQ(types->itemText(0).toStdString(), "Images JPEG, BMP, GIF (*.jpg *.bmp *.gif)");

    const std::set<QString> expected{"CARTE.JPG", "b.bmp", "c.GiF"};
    (void)QTest::qWaitFor([&] { return offeredNames(dialog) == expected; }, 5000);
    EXPECT_EQ(joined(offeredNames(dialog)), joined(expected));
}

TEST(OpenDialog, IsModalAndReturnsTheFullNameOfAPictureTypedInIt) {
    Folder folder{"CARTE.JPG"};
    QWidget window;
    window.show();
    QFileDialog dialog(&window);
    ASSERT_NO_FATAL_FAILURE(showOn(dialog, folder.dir.path()));
    EXPECT_EQ(QApplication::activeModalWidget(), &dialog);

    auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    QTest::keyClicks(name, "CARTE.JPG");
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.selectedFiles(), QStringList{folder.dir.filePath("CARTE.JPG")});
}

TEST(OpenDialog, SpeaksFrenchWithQtsOwnTitle) {
    ASSERT_TRUE(installFrenchTranslations(*qApp));
    Folder folder{};
    QFileDialog dialog;
    ASSERT_NO_FATAL_FAILURE(showOn(dialog, folder.dir.path()));
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Ouvrir");
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text().toStdString(), "Annuler");
}

} // namespace
