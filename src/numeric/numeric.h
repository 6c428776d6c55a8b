#pragma once
// The arithmetic rules every handler and the registration follow: 16-bit checked integers,
// ties-to-even conversions, the single-precision pi and floating-point status checks.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace num {

using i16 = std::int16_t;

// An arithmetic step that failed: 16-bit overflow, division by zero or an invalid operation.
class ArithmeticError : public std::runtime_error {
public:
    enum class Kind { Overflow, DivisionByZero, Invalid };
    ArithmeticError(Kind kind, const std::string& what) : std::runtime_error(what), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// pi as a single (bit pattern 0x40490FDB), and that value widened exactly to double.
// No other value of pi is used anywhere.
inline constexpr float kPiF = 3.14159274f;
inline constexpr double kPi = static_cast<double>(kPiF);

// Rounds to the nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
// Throws Overflow outside -32768..32767 (and for NaN).
i16 toI16(double value);

// 16-bit subtraction and addition; Overflow when the result leaves -32768..32767.
i16 sub16(i16 a, i16 b);
i16 add16(i16 a, i16 b);
// Absolute value that keeps the 16-bit type: Overflow for -32768.
i16 abs16(i16 value);

// Rounds a double to the nearest single (the conversion used for positions and drawing).
inline float toSingle(double value) {
    return static_cast<float>(value);
}

// A square computed as a power with exponent 2.0.
double square(double value);

// Clears the invalid-operation, division-by-zero and overflow flags of the floating-point
// status; check() throws the matching ArithmeticError when one of them was raised since.
class FpStatus {
public:
    FpStatus();
    void check(const char* block);
};

// Quotient of two doubles that treats a zero divisor as a division-by-zero error.
double divide(double numerator, double denominator);

} // namespace num
