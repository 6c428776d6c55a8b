#pragma once
// A loupe frame in words, for the traces of failing tests.

#include "surface/loupe_frame.h"

#include <string>

inline std::string describe(const LoupeFrame& f) {
    return "x" + std::to_string(f.zoom) + " origin " + std::to_string(f.origin.x()) + "," +
           std::to_string(f.origin.y()) + " offset " + std::to_string(f.offset.x()) + "," +
           std::to_string(f.offset.y());
}
