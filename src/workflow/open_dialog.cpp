#include "workflow/open_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>

void configureOpenDialog(QFileDialog& dialog) {
    // A desktop's native dialog matches patterns in its own way and language; Qt's own one
    // honours the filter flags below and the loaded translations.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setModal(true);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(
        {QStringLiteral("Toutes les images (*.jpg *.jpeg *.png *.bmp *.gif)"),
         QStringLiteral("Images JPEG (*.jpg *.jpeg)"), QStringLiteral("Images PNG (*.png)"),
         QStringLiteral("Images BMP (*.bmp)"), QStringLiteral("Images GIF (*.gif)"),
         QStringLiteral("Images JPEG, BMP, GIF (*.jpg *.bmp *.gif)")});
    // The name filters match without regard to case unless QDir::CaseSensitive is set.
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    fitColumns(dialog);
}

void fitColumns(QFileDialog& dialog) {
    // Qt sizes the columns once, from English samples ("10/29/81 02:02PM"), which French
    // headings and dates overflow.
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (view == nullptr)
        return;
    QHeaderView* header = view->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < header->count(); ++column)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    dialog.resize(dialog.size().expandedTo(QSize(760, 460)));
}
