#pragma once
// What every run of the window shares, the program's and the tests' alike: Qt's Fusion style,
// the 11-pixel Liberation Sans that stands in for the design's 8-point sans serif, and Qt's
// French texts for its own dialogs.

class QApplication;

void setUpApplication(QApplication& app);
