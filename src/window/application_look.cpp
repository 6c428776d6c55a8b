#include "window/application_look.h"

#include "workflow/open_dialog.h"

#include <QApplication>
#include <QFont>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>
#include <clocale>
#include <optional>
#include <utility>
#include <vector>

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

// The locale variables as the user had them, restored once Qt has read the French ones.
std::vector<std::pair<const char*, std::optional<QByteArray>>>& userLocale() {
    static std::vector<std::pair<const char*, std::optional<QByteArray>>> saved;
    return saved;
}

void setVariable(const char* name, const std::optional<QByteArray>& value) {
    if (value)
        qputenv(name, *value);
    else
        qunsetenv(name);
}

} // namespace

void preferFrenchLocale() {
    const std::optional<QByteArray> all =
        qEnvironmentVariableIsSet("LC_ALL") ? std::optional(qgetenv("LC_ALL")) : std::nullopt;
    const char* names[] = {"LC_ALL",      "LC_CTYPE", "LC_NUMERIC",     "LC_TIME", "LC_MONETARY",
                           "LC_MESSAGES", "LANGUAGE", "LC_MEASUREMENT", "LC_PAPER"};
    for (const char* name : names)
        userLocale().emplace_back(
            name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    // LC_ALL would override the rest; what it named keeps the characters' encoding.
    if (all && !all->isEmpty() && qEnvironmentVariableIsEmpty("LC_CTYPE"))
        qputenv("LC_CTYPE", *all);
    qunsetenv("LC_ALL");
    for (const char* name :
         {"LC_NUMERIC", "LC_TIME", "LC_MONETARY", "LC_MESSAGES", "LC_MEASUREMENT", "LC_PAPER"})
        qputenv(name, "fr_FR.UTF-8");
    qputenv("LANGUAGE", "fr");
}

void setUpApplication(QApplication& app) {
    // Qt has read the French system locale; the C library gets the user's own back, as if
    // nothing had been changed (French may not be installed for it).
    if (!userLocale().empty()) {
        for (const auto& [name, value] : userLocale())
            setVariable(name, value);
        userLocale().clear();
        std::setlocale(LC_ALL, "");
    }
    QApplication::setStyle(QStringLiteral("Fusion"));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(11);
    QApplication::setFont(font);
    // Dates, numbers and the dialogs' texts in French whatever the user's environment.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    installFrenchTranslations(app);
    keepSettingsPrivate(app);
}
