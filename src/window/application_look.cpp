#include "window/application_look.h"

#include "workflow/open_dialog.h"

#include <QApplication>
#include <QFont>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>
#include <clocale>

namespace {

// Qt's file dialog saves its history, last folder and column widths to QtProject.conf under
// the user's settings folder when it closes. The program writes nothing to disk, so the
// user-scope settings go to a private folder that is removed when the program ends.
void keepSettingsPrivate(QApplication& app) {
    auto* folder = new QTemporaryDir;
    QObject::connect(&app, &QObject::destroyed, [folder] { delete folder; });
    const QString path = folder->isValid() ? folder->path() : QStringLiteral("/nonexistent");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, path);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, path);
}

} // namespace

void preferFrenchLocale() {
    // LC_ALL would override the rest; what it named keeps the characters' encoding.
    if (const QByteArray all = qgetenv("LC_ALL"); !all.isEmpty()) {
        if (qEnvironmentVariableIsEmpty("LC_CTYPE"))
            qputenv("LC_CTYPE", all);
        qunsetenv("LC_ALL");
    }
    for (const char* name :
         {"LC_NUMERIC", "LC_TIME", "LC_MONETARY", "LC_MESSAGES", "LC_MEASUREMENT", "LC_PAPER"})
        qputenv(name, "fr_FR.UTF-8");
    qputenv("LANGUAGE", "fr");
}

void setUpApplication(QApplication& app) {
    // Qt has read the French system locale; the C library keeps the C locale's numbers.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setStyle(QStringLiteral("Fusion"));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(11);
    QApplication::setFont(font);
    // Dates, numbers and the dialogs' texts in French whatever the user's environment.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    installFrenchTranslations(app);
    keepSettingsPrivate(app);
}
