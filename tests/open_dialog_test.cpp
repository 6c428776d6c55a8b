#include "workflow/open_dialog.h"

#include "window/application_look.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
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

// Every picture the loader reads, under each of its names and in any case, "Toutes les
// images" first; each format's own entry offers that format alone.
TEST(OpenDialog, OffersEveryPictureTheLoaderReadsWhateverTheCase) {
    Folder folder{"CARTE.JPG", "b.jpeg", "c.Png", "d.bmp", "e.GIF", "f.tif", "g.txt", "h.jpe"};
    QFileDialog dialog;
    ASSERT_NO_FATAL_FAILURE(showOn(dialog, folder.dir.path()));
    auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
    ASSERT_NE(types, nullptr);

    const struct {
        const char* entry;
        std::set<QString> offered;
    } entries[] = {
        {"Toutes les images (*.jpg *.jpeg *.png *.bmp *.gif)",
         {"CARTE.JPG", "b.jpeg", "c.Png", "d.bmp", "e.GIF"}},
        {"Images JPEG (*.jpg *.jpeg)", {"CARTE.JPG", "b.jpeg"}},
        {"Images PNG (*.png)", {"c.Png"}},
        {"Images BMP (*.bmp)", {"d.bmp"}},
        {"Images GIF (*.gif)", {"e.GIF"}},
        {"Images JPEG, BMP, GIF (*.jpg *.bmp *.gif)", {"CARTE.JPG", "d.bmp", "e.GIF"}},
    };
    ASSERT_EQ(types->count(), int(std::size(entries)));
    for (int i = 0; i < types->count(); ++i) {
        SCOPED_TRACE(entries[i].entry);
        EXPECT_EQ(types->itemText(i).toStdString(), entries[i].entry);
        dialog.selectNameFilter(types->itemText(i));
        (void)QTest::qWaitFor([&] { return offeredNames(dialog) == entries[i].offered; }, 5000);
        EXPECT_EQ(joined(offeredNames(dialog)), joined(entries[i].offered));
    }
}

// Qt sizes the detail view's columns for English: French headings and dates were cut
// ("Dernière modifica"). In the program's look, every heading and every cell fits its column,
// and the columns fit the view.
TEST(OpenDialog, ColumnsShowTheirHeadingsAndCellsWhole) {
    Folder folder{"carte.jpg", "zone.png", "un nom de carte assez long.bmp"};
    QFile big(folder.dir.filePath(QStringLiteral("carte.jpg")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write(QByteArray(1234567, 'x'));
    big.close();
    QFileDialog dialog;
    dialog.setViewMode(QFileDialog::Detail);
    ASSERT_NO_FATAL_FAILURE(showOn(dialog, folder.dir.path()));
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) == 3; }, 5000));
    QApplication::processEvents();
    const QHeaderView* header = view->header();
    for (int column = 0; column < header->count(); ++column) {
        const QString heading = header->model()->headerData(column, Qt::Horizontal).toString();
        SCOPED_TRACE(heading.toStdString());
        EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column));
        for (int row = 0; row < 3; ++row) {
            const QModelIndex cell = view->model()->index(row, column, view->rootIndex());
            EXPECT_GE(header->sectionSize(column), view->sizeHintForIndex(cell).width())
                << cell.data().toString().toStdString();
        }
    }
    EXPECT_LE(header->length(), view->viewport()->width());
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
