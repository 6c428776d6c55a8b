#pragma once
// Start-up work that needs no window, done on a second thread while Qt connects to the display
// and builds the window: the display plugin loaded, the settings folders of ended runs removed,
// the font configuration, read once per process, the window's small pictures and the shipped
// map's picture, made ready for the first paint. What the window asks for meanwhile waits for it.

#include <future>
#include <thread>

class StartUpAhead {
public:
    // Call before the application object: the calling thread stays Qt's main thread.
    StartUpAhead();
    // Waits for the work to end.
    ~StartUpAhead();
    StartUpAhead(const StartUpAhead&) = delete;
    StartUpAhead& operator=(const StartUpAhead&) = delete;

    // Waits until the font configuration has been read; the environment may change after.
    void awaitFonts();

private:
    std::promise<void> fontsRead_;
    std::thread thread_;
};
