#include "window/application_look.h"
#include "window/main_window.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

namespace {
bool displayAvailable() {
    const auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
}
} // namespace

int main(int argc, char* argv[]) {
    if (!displayAvailable()) {
        std::fputs("Impossible d'ouvrir la fenêtre : aucun affichage graphique n'est disponible "
                   "(DISPLAY n'est pas défini).\n",
                   stderr);
        return 1;
    }
    preferFrenchLocale();
    QApplication app(argc, argv);
    setUpApplication(app);

    MainWindow window;
    window.show();
    return app.exec();
}
