#pragma once
// The open-file dialog of the two map loaders.

class QFileDialog;

// Sets `dialog` up for choosing a map picture: Qt's own dialog (not the desktop's), modal, one
// existing file, the single filter entry "Images JPEG, BMP, GIF (*.jpg *.bmp *.gif)" whose
// patterns match names in any case (CARTE.JPG is offered). Title and folder stay Qt's defaults.
void configureOpenDialog(QFileDialog& dialog);
