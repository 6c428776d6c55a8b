#include "numeric/numeric.h"

#include <cstring>
#include <gtest/gtest.h>
#include <limits>

using num::ArithmeticError;

TEST(Numeric, RoundsHalvesToEven) {
    const struct {
        double in;
        int out;
    } cases[] = {{2.5, 2},  {3.5, 4},     {-2.5, -2}, {-3.5, -4},       {0.5, 0},
                 {1.49, 1}, {726.0, 726}, {-0.5, 0},  {32767.4, 32767}, {-32768.0, -32768}};
    for (const auto& c : cases)
        EXPECT_EQ(num::toI16(c.in), c.out) << c.in;
}

TEST(Numeric, SixteenBitOverflowIsAnError) {
    EXPECT_THROW(num::toI16(32767.5), ArithmeticError); // rounds to 32768
    EXPECT_THROW(num::toI16(-32769.0), ArithmeticError);
    EXPECT_THROW(num::toI16(std::numeric_limits<double>::quiet_NaN()), ArithmeticError);
    EXPECT_THROW(num::sub16(-32768, 1), ArithmeticError);
    EXPECT_THROW(num::add16(32767, 1), ArithmeticError);
    EXPECT_EQ(num::sub16(100, 726), -626);
    EXPECT_EQ(num::add16(725, 1), 726);
    EXPECT_THROW(num::abs16(-32768), ArithmeticError);
    EXPECT_EQ(num::abs16(-626), 626);
}

TEST(Numeric, PiIsTheSinglePrecisionValue) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &num::kPiF, sizeof bits);
    EXPECT_EQ(bits, 0x40490FDBu);
    EXPECT_EQ(num::kPi, 3.1415927410125732);
}

TEST(Numeric, FloatingPointStatusRaisesTheMatchingError) {
    volatile double zero = 0.0, one = 1.0, big = 1e308;
    const auto kindOf = [](auto&& expression) {
        num::FpStatus status;
        volatile double r = expression();
        (void)r;
        try {
            status.check("block");
        } catch (const ArithmeticError& e) {
            return int(e.kind());
        }
        return -1;
    };
    EXPECT_EQ(kindOf([&] { return one / zero; }), int(ArithmeticError::Kind::DivisionByZero));
    EXPECT_EQ(kindOf([&] { return zero / zero; }), int(ArithmeticError::Kind::Invalid));
    EXPECT_EQ(kindOf([&] { return big * big; }), int(ArithmeticError::Kind::Overflow));
    EXPECT_EQ(kindOf([&] { return one / 3.0; }), -1); // inexact is not tested
    EXPECT_THROW(num::divide(1.0, 0.0), ArithmeticError);
}
