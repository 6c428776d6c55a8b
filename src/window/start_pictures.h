#pragma once
// The owl of the first window, read once for the process by whichever thread asks first. The
// start-up helper asks early, so that the window finds it ready.

#include <QImage>

const QImage& owlPicture();

// Gets the window icon's decoding ready: loads its decoder and has Qt build the tables it uses
// to turn the icon's mask grey, once per process. The icon itself is decoded on the window's
// thread, as its decoder paints, which needs the application object.
void prepareIconDecoding();
