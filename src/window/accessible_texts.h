#pragma once
// The French names and descriptions that screen readers give the window's controls.

#include "window/control_table.h"

class Controls;

struct AccessibleText {
    const char* name;        // UTF-8; nullptr keeps the control's own text as its name
    const char* description; // UTF-8; nullptr for none
};

// The name and description of `id`.
AccessibleText accessibleText(Ctl id);

// Gives every control its accessible name and description.
void describeControls(Controls& controls);
