#include "window/application_look.h"

#include "window/private_settings.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <clocale>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Qt 6.4's French translations lack the file types that its file-icon provider names; the
// dialog's "Type" column would read "Folder".
class FileTypeTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        static const struct {
            const char* source;
            const char* french;
        } texts[] = {{"Folder", "Dossier"}, {"Drive", "Lecteur"},      {"File", "Fichier"},
                     {"Alias", "Alias"},    {"Shortcut", "Raccourci"}, {"Unknown", "Inconnu"}};
        for (const auto& t : texts)
            if (qstrcmp(source, t.source) == 0)
                return QString::fromUtf8(t.french);
        return {};
    }
};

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

bool installFrenchTranslations(QCoreApplication& app) {
    QCoreApplication::installTranslator(new FileTypeTexts(&app));
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_fr"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

void preferFrenchLocale() {
    // The characters' encoding is the user's from here on. Where French is not installed for the
    // C library, the application object's own setting of the locale fails as a whole and would
    // leave "C" until the set-up: the X library would then load its text conversions twice, once
    // for each.
    std::setlocale(LC_CTYPE, "");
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
