#pragma once
// Loading a user's picture file off the window's thread.

#include "workflow/picture_loader.h"

#include <functional>

class QWidget;

// Reads the picture at `path` on a worker thread and returns once it is read, refused or
// cancelled. Meanwhile the window keeps repainting but takes no input, so no handler runs;
// Échap cancels the load, and closing the window cancels it and closes the window once the
// handler that asked for the load has returned. `slow` runs once if the load lasts past half a
// second. The caller shows the hourglass.
LoadedPicture loadInBackground(const QString& path, QWidget* window,
                               const std::function<void()>& slow);

// Whether a load is under way: the window's input is held back meanwhile.
bool pictureLoadUnderWay();

// What the notice line says while a load lasts.
QString loadingNotice();
