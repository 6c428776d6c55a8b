#pragma once
// What the pan steps remember between scroll-bar events.

#include "numeric/numeric.h"

struct ScrollState {
    num::i16 viewWidth = 0;
    num::i16 viewHeight = 0;
    num::i16 prevHValue = 0; // horizontal value last applied to the canvases' Left
    num::i16 prevVValue = 0; // vertical value last applied to the canvases' Top
};
