#pragma once
// What the user is told when a loaded picture is not the size of a map.

#include <QSize>
#include <QString>

// The notice for a picture of `size`, or an empty text for a picture of 727 x 689 pixels. The
// map box shows the picture from its top-left corner: a larger one is cut at the right and
// bottom, a smaller one leaves the rest of the box empty.
QString pictureSizeNotice(QSize size);
