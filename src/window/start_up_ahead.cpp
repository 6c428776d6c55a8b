#include "window/start_up_ahead.h"

#include "geography/shipped_map.h"
#include "window/private_settings.h"
#include "window/start_pictures.h"

#include <QThread>
#include <clocale>
#include <fontconfig/fontconfig.h>

StartUpAhead::StartUpAhead() {
    // The first thread that Qt meets becomes its main thread: this one, not the helper.
    QThread::currentThread();
    thread_ = std::thread([this] {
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
