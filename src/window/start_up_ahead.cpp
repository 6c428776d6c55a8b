#include "window/start_up_ahead.h"

#include "geography/shipped_map.h"
#include "window/private_settings.h"
#include "window/start_pictures.h"

#include <QThread>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>

namespace {

// Loads the X display plugin before Qt asks for it: its libraries are mapped and bound on this
// thread while the application object starts, and Qt then finds them loaded. Only when Qt will
// load that very file: not when the user chose another plugin, another plugin folder, or may be
// in a Wayland session. The plugin stays loaded, as Qt keeps it.
void loadDisplayPluginAhead() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const char* session = std::getenv("XDG_SESSION_TYPE");
    if ((platform && std::strncmp(platform, "xcb", 3) != 0) ||
        (session && std::strcmp(session, "wayland") == 0) || std::getenv("QT_PLUGIN_PATH") ||
        std::getenv("QT_QPA_PLATFORM_PLUGIN_PATH"))
        return;
    dlopen(NORVANE_QT_PLUGINS_DIR "/platforms/libqxcb.so", RTLD_LAZY);
}

} // namespace

StartUpAhead::StartUpAhead() {
    // The first thread that Qt meets becomes its main thread: this one, not the helper.
    QThread::currentThread();
    thread_ = std::thread([this] {
        // First: the application object needs it a moment from now.
        loadDisplayPluginAhead();
        // Before the window's settings folder is made, which waits for it.
        removeEndedSettingsFolders();
        // The application object sets the process's locale meanwhile: the configuration's
        // numbers are read in a locale of this thread's own.
        const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
        const locale_t before = c ? uselocale(c) : locale_t(nullptr);
        // Qt's font database starts with the same call and then finds it done.
        FcInit();
        if (c) {
            uselocale(before);
            freelocale(c);
        }
        fontsRead_.set_value();
        // In the order the window needs them: the owl and the icon while it is built, the map
        // when it is painted.
        owlPicture();
        prepareIconDecoding();
        geo::ShippedMap::instance();
    });
}

StartUpAhead::~StartUpAhead() {
    thread_.join();
}

void StartUpAhead::awaitFonts() {
    fontsRead_.get_future().wait();
}
