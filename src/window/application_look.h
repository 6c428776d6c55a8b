#pragma once
// What every run of the window shares, the program's and the tests' alike: Qt's Fusion style,
// the 11-pixel Liberation Sans that stands in for the design's 8-point sans serif, French
// (France) as the default locale with Qt's French texts for its own dialogs, and no settings
// written to the user's folders.

class QApplication;
class QCoreApplication;

// Makes French (France) the system locale that Qt reads when the application object is built
// (the file dialog's dates and sizes follow it): call before QApplication.
void preferFrenchLocale();

void setUpApplication(QApplication& app);

// Loads Qt's French translations (qtbase_fr from Qt's translations folder) into `app`, so that
// its own dialogs speak French. False when they could not be loaded.
bool installFrenchTranslations(QCoreApplication& app);
