#pragma once
// Every control of the window, as data: kind, container, place, size, start state, text and
// colours. Lists run from the front of the stacking order to the back.

#include "surface/colour.h"

#include <span>

enum class Ctl {
    // Directly in the window.
    Command2,   // "continue with the example": the shipped example zone
    Text5,      // advice on black-and-white pictures, until the first press on the map
    Command1,   // loads the user's own reference map, until the first press on the map
    suite1,     // ends reference marking: the two cities are picked next
    HScroll1,   // pans the three result canvases across
    VScroll1,   // pans the three result canvases up and down
    Picture9,   // the viewport: the frame that holds and clips the six picture boxes
    Text4,      // instruction: pick the two zone points
    Text3,      // instruction: pick the two cities, the pivot first
    Text2,      // instruction: mark points on the zone
    Text1,      // instruction: mark cities on the reference map
    pb,         // the computation's progress, one step per reference-map column
    patience,   // the message shown while the computation runs
    clear,      // erases the marks of the map being marked
    frame1,     // "% de transparence": holds the three view options and their captions
    newtest,    // starts a new attempt with the same pictures
    chargezone, // loads the user's own zone
    suite2,     // ends zone marking: the two zone points are picked next
    Image1,     // the owl picture
    Label6,     // the " Instructions:" heading over the instruction boxes
    notice,     // the line under the map: refused picks and files, loads, the result's figures
    // Inside frame1.
    Option5, // view "100": the turned reference map alone
    Option3, // view "50": both pictures combined
    Option1, // view "0": the scaled zone alone
    Label5,  // caption "100" over Option5
    Label3,  // caption "50" over Option3
    Label1,  // caption "0" over Option1
    // Inside the viewport Picture9.
    Picture10, // reference canvas: the turned reference map, view "100"
    Picture7,  // composite canvas: zone AND turned map, view "50", painted each time it is chosen
    Picture4,  // work canvas of the rotation, never shown; Picture10 receives its result
    Picture3,  // zone canvas: the scaled zone, view "0"
    Picture2,  // zone map: the zone picture with the user's blue marks
    Picture1,  // reference map: the shipped map or the user's own, with the red marks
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
