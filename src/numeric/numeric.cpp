#include "numeric/numeric.h"

#include <cfenv>
#include <cmath>

namespace num {

namespace {
constexpr int kWatched = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

[[noreturn]] void overflow(const char* what) {
    throw ArithmeticError(ArithmeticError::Kind::Overflow, what);
}

i16 checked(int value) {
    if (value < INT16_MIN || value > INT16_MAX)
        overflow("16-bit overflow");
    return static_cast<i16>(value);
}
} // namespace

i16 toI16(double value) {
    // nearbyint follows the current rounding mode, which is round-to-nearest-even.
    const double r = std::nearbyint(value);
    if (!(r >= INT16_MIN && r <= INT16_MAX))
        overflow("16-bit overflow in conversion");
    return static_cast<i16>(r);
}

i16 sub16(i16 a, i16 b) {
    return checked(int(a) - int(b));
}
i16 add16(i16 a, i16 b) {
    return checked(int(a) + int(b));
}
i16 abs16(i16 value) {
    return checked(value < 0 ? -int(value) : int(value));
}

double square(double value) {
    return std::pow(value, 2.0);
}

FpStatus::FpStatus() {
    std::feclearexcept(kWatched);
}

void FpStatus::check(const char* block) {
    const int raised = std::fetestexcept(kWatched);
    std::feclearexcept(kWatched);
    if (raised & FE_DIVBYZERO)
        throw ArithmeticError(ArithmeticError::Kind::DivisionByZero, block);
    if (raised & FE_INVALID)
        throw ArithmeticError(ArithmeticError::Kind::Invalid, block);
    if (raised & FE_OVERFLOW)
        throw ArithmeticError(ArithmeticError::Kind::Overflow, block);
}

double divide(double numerator, double denominator) {
    if (denominator == 0.0)
        throw ArithmeticError(ArithmeticError::Kind::DivisionByZero, "division by zero");
    return numerator / denominator;
}

} // namespace num
