#pragma once
// Every control of the window, as data: kind, container, place, size, start state, text and
// colours. Lists run from the front of the stacking order to the back.

#include "surface/colour.h"

#include <span>

enum class Ctl {
    // Directly in the window.
    Command2,
    Text5,
    Command1,
    suite1,
    HScroll1,
    VScroll1,
    Picture9,
    Text4,
    Text3,
    Text2,
    Text1,
    pb,
    patience,
    clear,
    frame1,
    newtest,
    chargezone,
    suite2,
    Image1,
    Label6,
    notice, // the line under the map that explains a refused pick or an unreadable file
    // Inside frame1.
    Option5,
    Option3,
    Option1,
    Label5,
    Label3,
    Label1,
    // Inside the viewport Picture9.
    Picture10,
    Picture7,
    Picture4,
    Picture3,
    Picture2,
    Picture1,
    Count
};

enum class Kind {
    Button,
    TextBox,
    HScrollBar,
    VScrollBar,
    Viewport,
    ProgressBar,
    Frame,
    Image,
    Label,
    Option,
    PictureBox
};

enum class Container { Window, Frame1, Viewport };

enum class Asset { None, ReferenceMap, ExampleZone, Owl };

struct ControlSpec {
    Ctl id;
    const char* name;
    Kind kind;
    Container container;
    int x, y, width, height;
    bool shownAtStart;
    const char* text;     // UTF-8, exactly as shown; nullptr for none
    BgrColour background; // kDefaultColour for the platform's default
    BgrColour foreground; // kDefaultColour for the system text colour
    bool bold;
    Asset picture = Asset::None;
    int drawWidth = 1; // picture boxes only
};

// The platform's own colour for that kind of control.
inline constexpr BgrColour kDefaultColour = BgrColour(0x80000000);
// The system's window-background colour (white in the standard scheme).
inline constexpr BgrColour kSystemWindowBackground = BgrColour(0x80000005);

struct WindowSpec {
    const char* title;
    int clientWidth, clientHeight;
    BgrColour background;
};

const WindowSpec& windowSpec();
std::span<const ControlSpec> controlTable();
const ControlSpec& controlSpec(Ctl id);

// Qt's rendering of a colour value, resolving the system colours used here.
QColor resolveColour(BgrColour colour, QColor platformDefault);
