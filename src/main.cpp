#include "window/application_look.h"
#include "window/ending_signals.h"
#include "window/main_window.h"
#include "window/start_up_ahead.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>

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
    holdEndingSignals();
    if (!displayAvailable()) {
        std::fputs("Impossible d'ouvrir la fenêtre : aucun affichage graphique n'est disponible "
                   "(DISPLAY n'est pas défini).\n",
                   stderr);
        return 1;
    }
    preferFrenchLocale();
    // The result canvases are 8 MB each and are created again for every attempt. Above this
    // size the allocator would map fresh pages each time, and first touches of those pages
    // take several times the rest of the run; below it, the freed canvases' memory is reused.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    // After the environment and the allocator are set: the helper thread reads the one and
    // uses the other.
    StartUpAhead ahead;
    QApplication app(argc, argv);
    // The set-up changes the environment back, which the font configuration reads.
    ahead.awaitFonts();
    setUpApplication(app);

    MainWindow window;
    closeWindowOnEndingSignals(window);
    window.show();
    return app.exec();
}
