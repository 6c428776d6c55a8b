#pragma once
#include "numeric/numeric.h"
struct PickedPoints {
    num::i16 refX1 = 0, refY1 = 0, refX2 = 0, refY2 = 0;
    num::i16 zoneX1 = 0, zoneY1 = 0, zoneX2 = 0, zoneY2 = 0;
};
