#pragma once
// Qt's file dialogs save their history, last folder and column widths to QtProject.conf under
// the user's settings folder when they close. The program writes nothing the user did not ask
// for, so Qt's user-scope settings go to a private folder in the temporary folder, removed when
// the program ends. Folders left by runs that ended without cleaning up (killed, crashed) are
// removed at the next start.

#include <QString>

class QCoreApplication;

// Points Qt's user-scope settings at a fresh private folder, removed when `app` is destroyed,
// after removing the private folders of this user's runs that have ended. The folder holds
// a lock for as long as its run lasts: a folder whose lock can be taken is one whose run has
// ended, whatever became of its process number.
void keepSettingsPrivate(QCoreApplication& app);

// Removes the private folders of this user's runs that have ended, once per process: a later
// call, keepSettingsPrivate's included, waits for the first to end and does nothing more. Safe
// from any thread.
void removeEndedSettingsFolders();

// The private folder of this run; empty before keepSettingsPrivate.
QString privateSettingsFolder();

// The start of every private folder's name in the temporary folder.
inline constexpr char kPrivateSettingsPrefix[] = "norvane-zone-reglages-";
