#pragma once
// The open-file dialog of the two map loaders, and the look every file dialog of the program
// shares.

class QFileDialog;

// Sets `dialog` up for choosing a map picture: Qt's own dialog (not the desktop's), modal, one
// existing file, with the columns of fitColumns. Its filter entries offer every picture the
// loader reads, "Toutes les images" first:
//   Toutes les images (*.jpg *.jpeg *.png *.bmp *.gif)
//   Images JPEG (*.jpg *.jpeg)
//   Images PNG (*.png)
//   Images BMP (*.bmp)
//   Images GIF (*.gif)
//   Images JPEG, BMP, GIF (*.jpg *.bmp *.gif)
// Patterns match names in any case (CARTE.JPG is offered). Title and folder stay Qt's
// defaults.
void configureOpenDialog(QFileDialog& dialog);

// Widens the dialog and its detail view's columns so that no heading ("Dernière
// modification") and no size, type or date is cut; the name column takes the rest.
void fitColumns(QFileDialog& dialog);
