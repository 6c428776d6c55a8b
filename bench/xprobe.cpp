// Watches a program from outside, as an X client: how long from its start to its window
// painted, and from a mouse press to a pixel taking a colour.
//
//   xprobe start TITLE X Y RRGGBB COMMAND...
//       starts COMMAND and prints "<ms> <pid>" once the top-level window titled TITLE shows the
//       colour at its pixel (X, Y), then closes its output and waits for the program to end.
//       A colour of "-" waits only for the window to be mapped.
//   xprobe press TITLE PX PY WX WY RRGGBB
//       presses the left button over window pixel (PX, PY), prints the milliseconds until
//       window pixel (WX, WY) shows the colour, then releases the button.
//   xprobe click TITLE PX PY WX WY RRGGBB
//       clicks the left button there (a radio button answers the release) and prints the
//       milliseconds from the release until the colour shows.
//   xprobe wheel TITLE PX PY WX WY RRGGBB
//       turns the wheel one step away from the user there, timed from the step as for click.
//   xprobe right TITLE PX PY WX WY RRGGBB
//       presses and releases the right arrow key with the pointer there, timed from the
//       release as for click.
//   xprobe move TITLE FX FY PX PY RX RY RW RH
//       moves the pointer over window pixel (FX, FY) and lets the program answer, then moves it
//       to (PX, PY) and prints the milliseconds until the window's rectangle (RX, RY, RW x RH)
//       shows anything else than it showed before the second move.
//   xprobe colour TITLE X Y
//       prints the colour of window pixel (X, Y) as RRGGBB, once the window is there.
// Exits with 1 and prints nothing when the colour does not come within 20 seconds.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The top-level window with that title, or 0.
Window findWindow(Display* display, const char* title) {
    Window root = DefaultRootWindow(display), parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count))
        return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) ||
            attributes.map_state != IsViewable)
            continue;
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) && name) {
            if (std::strcmp(name, title) == 0)
                found = children[i];
            XFree(name);
        }
    }
    if (children)
        XFree(children);
    return found;
}

// The colour of window pixel (x, y) on the screen, as 0xRRGGBB.
unsigned long screenColour(Display* display, Window window, int x, int y) {
    Window child;
    int rx = 0, ry = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rx, &ry, &child);
    XImage* image =
        XGetImage(display, DefaultRootWindow(display), rx, ry, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return ~0ul;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
}

// The bytes of a window rectangle on the screen; empty when it cannot be read.
std::string screenBytes(Display* display, Window window, int x, int y, int w, int h) {
    Window child;
    int rx = 0, ry = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rx, &ry, &child);
    XImage* image = XGetImage(display, DefaultRootWindow(display), rx, ry, unsigned(w), unsigned(h),
                              AllPlanes, ZPixmap);
    if (!image)
        return {};
    std::string bytes(image->data, std::size_t(image->bytes_per_line) * std::size_t(h));
    XDestroyImage(image);
    return bytes;
}

void movePointer(Display* display, Window window, int x, int y) {
    Window child;
    int rx = 0, ry = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rx, &ry, &child);
    XTestFakeMotionEvent(display, -1, rx, ry, CurrentTime);
}

constexpr double kTimeoutMs = 20000;
const auto kPoll = std::chrono::microseconds(200);

// Waits for window pixel (x, y) to show `colour`; false on timeout.
bool awaitColour(Display* display, Window window, int x, int y, unsigned long colour,
                 Clock::time_point start) {
    while (screenColour(display, window, x, y) != colour) {
        if (msSince(start) > kTimeoutMs)
            return false;
        std::this_thread::sleep_for(kPoll);
    }
    return true;
}

int start(Display* display, char** argv) {
    const char* title = argv[0];
    const int x = std::atoi(argv[1]), y = std::atoi(argv[2]);
    const bool anyColour = std::strcmp(argv[3], "-") == 0;
    const unsigned long colour = std::strtoul(argv[3], nullptr, 16);
    const auto t0 = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        // The program keeps none of the watcher's output open.
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        execvp(argv[4], argv + 4);
        _exit(127);
    }
    Window window = 0;
    bool seen = false;
    while (!(window = findWindow(display, title)) && msSince(t0) <= kTimeoutMs)
        std::this_thread::sleep_for(kPoll);
    if (window)
        seen = anyColour || awaitColour(display, window, x, y, colour, t0);
    if (seen)
        std::printf("%.2f %d\n", msSince(t0), int(pid));
    else
        kill(pid, SIGTERM);
    std::fclose(stdout);
    waitpid(pid, nullptr, 0);
    return seen ? 0 : 1;
}

enum class Gesture { Press, Click, Wheel, Right };

// Moves the pointer over window pixel (PX, PY), makes the gesture and times it until window
// pixel (WX, WY) shows the colour.
int input(Display* display, char** argv, Gesture gesture) {
    const Window window = findWindow(display, argv[0]);
    if (!window)
        return 1;
    const int px = std::atoi(argv[1]), py = std::atoi(argv[2]);
    const int wx = std::atoi(argv[3]), wy = std::atoi(argv[4]);
    const unsigned long colour = std::strtoul(argv[5], nullptr, 16);
    const unsigned button = gesture == Gesture::Wheel ? 4 : 1;
    Window child;
    int rx = 0, ry = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), px, py, &rx, &ry, &child);
    XTestFakeMotionEvent(display, -1, rx, ry, CurrentTime);
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the move is handled first
    if (gesture == Gesture::Right) {
        const KeyCode key = XKeysymToKeycode(display, XK_Right);
        XTestFakeKeyEvent(display, key, True, CurrentTime);
        XSync(display, False);
        XTestFakeKeyEvent(display, key, False, CurrentTime);
    } else {
        XTestFakeButtonEvent(display, button, True, CurrentTime);
        if (gesture != Gesture::Press) {
            XSync(display, False);
            XTestFakeButtonEvent(display, button, False, CurrentTime);
        }
    }
    const auto t0 = Clock::now();
    XFlush(display);
    const bool seen = awaitColour(display, window, wx, wy, colour, t0);
    const double ms = msSince(t0);
    if (gesture == Gesture::Press)
        XTestFakeButtonEvent(display, button, False, CurrentTime);
    XSync(display, False);
    if (!seen)
        return 1;
    std::printf("%.2f\n", ms);
    return 0;
}

int motion(Display* display, char** argv) {
    const Window window = findWindow(display, argv[0]);
    if (!window)
        return 1;
    int v[8];
    for (int i = 0; i < 8; ++i)
        v[i] = std::atoi(argv[i + 1]);
    movePointer(display, window, v[0], v[1]);
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(150)); // answered and painted
    const std::string before = screenBytes(display, window, v[4], v[5], v[6], v[7]);
    if (before.empty())
        return 1;
    movePointer(display, window, v[2], v[3]);
    const auto t0 = Clock::now();
    XFlush(display);
    while (screenBytes(display, window, v[4], v[5], v[6], v[7]) == before) {
        if (msSince(t0) > kTimeoutMs)
            return 1;
        std::this_thread::sleep_for(kPoll);
    }
    std::printf("%.2f\n", msSince(t0));
    return 0;
}

int colour(Display* display, char** argv) {
    const auto t0 = Clock::now();
    Window window = 0;
    while (!(window = findWindow(display, argv[0]))) {
        if (msSince(t0) > kTimeoutMs)
            return 1;
        std::this_thread::sleep_for(kPoll);
    }
    std::printf("%06lx\n", screenColour(display, window, std::atoi(argv[1]), std::atoi(argv[2])));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    const bool gesture = mode == "press" || mode == "click" || mode == "wheel" || mode == "right";
    if (!((mode == "start" && argc >= 7) || (gesture && argc == 8) ||
          (mode == "move" && argc == 11) || (mode == "colour" && argc == 5))) {
        std::fputs("usage: xprobe start TITLE X Y RRGGBB COMMAND... | "
                   "xprobe press|click|wheel|right TITLE PX PY WX WY RRGGBB | "
                   "xprobe move TITLE FX FY PX PY RX RY RW RH | xprobe colour TITLE X Y\n",
                   stderr);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fputs("xprobe: no X display\n", stderr);
        return 2;
    }
    const int result = mode == "start"    ? start(display, argv + 2)
                       : mode == "colour" ? colour(display, argv + 2)
                       : mode == "move"   ? motion(display, argv + 2)
                                          : input(display, argv + 2,
                                                mode == "press"   ? Gesture::Press
                                                  : mode == "click" ? Gesture::Click
                                                  : mode == "wheel" ? Gesture::Wheel
                                                                    : Gesture::Right);
    XCloseDisplay(display);
    return result;
}
