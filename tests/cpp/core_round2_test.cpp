/*
 * Checks round2 bit for bit, first on a table of known results and then against round2_exact on
 * seeded random doubles. The table holds both functions to the same values, which gives the sweeps
 * a reference that has itself been tested. Each sweep passes its values to the fixture's
 * expect_exact, which counts mismatches, and its loop ends early once too many have been counted.
 */
#include "vantor/core/round2.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

#include <gtest/gtest.h>

namespace vantor::core {
namespace {

// Comparing bits tells -0.0 from 0.0, which == calls equal, and lets a NaN match itself, which ==
// denies.
std::uint64_t bits_of(double x) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

double from_bits(std::uint64_t bits) {
    double x = 0.0;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// Steps one representable double at a time, so the distance stays right where the spacing changes
// at a power of two. A negative count moves toward minus infinity whatever the sign of x.
double ulps_away(double x, int ulps) {
    const double toward = ulps < 0 ? -std::numeric_limits<double>::infinity()
                                   : std::numeric_limits<double>::infinity();
    for (int i = 0; i < std::abs(ulps); ++i) {
        x = std::nextafter(x, toward);
    }
    return x;
}

// round(x, 2) as the interpreter gives it, bit for bit (a zero's sign too).
TEST(Round2, AgreesWithTheInterpreterOnKnownValues) {
    const struct {
        double x;
        double rounded;
    } cases[] = {
        {2.675, 0x1.55c28f5c28f5cp+1},    // 2.67: just below the half
        {0.125, 0x1.eb851eb851eb8p-4},    // 0.12: an exact half, to even
        {0.375, 0x1.851eb851eb852p-2},    // 0.38
        {-0.125, -0x1.eb851eb851eb8p-4},  // -0.12
        {1.005, 1.0},                     // just below 1.005
        {-0.005, -0x1.47ae147ae147bp-7},  // -0.01: just above the half
        {0.015, 0x1.47ae147ae147bp-7},    // 0.01
        {-0.004, -0.0},
        {0.004, 0.0},
        {-0.0, -0.0},
        {5e-324, 0.0},
        {-5e-324, -0.0},
        {123456.785, 0x1.e240ca3d70a3dp+16},             // 123456.79
        {0x1.0000000000020p+44, 0x1.000000000001fp+44},  // 2^44 + 0.125
        {0x1.ffffffffffffdp+43, 0x1.ffffffffffffbp+43},  // just below 2^44
        {0x1.0000000000001p+52, 0x1.0000000000001p+52},
        {1e300, 1e300},
        {-1e300, -1e300},
        {0.1 + 0.2, 0.3},
        {2.4000000000000004, 2.4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(bits_of(round2(c.x)), bits_of(c.rounded));
        // The sweeps compare the two functions only with each other, so an error they share has to
        // be caught by this table.
        EXPECT_EQ(bits_of(round2_exact(c.x)), bits_of(c.rounded));
    }
}

TEST(Round2, ReturnsNanAndInfinitiesUnchanged) {
    const double infinity = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double x : {infinity, -infinity, nan, -nan}) {
        EXPECT_EQ(bits_of(round2(x)), bits_of(x));
    }
}

// The fast path against the exact conversion, bit for bit, on millions of
// values from the classes where a shortcut would go wrong.
class Round2Sweep : public ::testing::Test {
protected:
    void expect_exact(double x) {
        const double fast = round2(x);
        const double exact = round2_exact(x);
        if (bits_of(fast) != bits_of(exact)) {
            ADD_FAILURE() << std::hexfloat << "round2(" << x << ") = " << fast << ", exactly "
                          << exact;
            ++failures_;
        }
    }
    bool too_many_failures() const { return failures_ > 10; }

    // The fixed seed repeats a failure on the next run. Each test gets a new fixture, so its draws
    // don't depend on which tests ran before.
    std::mt19937_64 random_{20240601};

private:
    int failures_ = 0;
};

TEST_F(Round2Sweep, NearHalvesOfACent) {
    // Magnitudes from cents up to the end of the fast path and beyond.
    for (std::int64_t scale : {std::int64_t{1} << 10, std::int64_t{1} << 24, std::int64_t{1} << 40,
                               std::int64_t{1} << 50, std::int64_t{1} << 53}) {
        std::uniform_int_distribution<std::int64_t> cents(-scale, scale);
        for (int i = 0; i < 100000 && !too_many_failures(); ++i) {
            // A draw of 12 gives 12.5 / 100 = 0.125. A half such as 0.015 has no exact double, so
            // the neighbours tried below fall on both sides of the true half.
            const double half = (static_cast<double>(cents(random_)) + 0.5) / 100.0;
            for (int ulps = -8; ulps <= 8; ++ulps) {
                expect_exact(ulps_away(half, ulps));
            }
        }
    }
}

TEST_F(Round2Sweep, ExactBinaryHalves) {
    // (2m + 1) / 8 is an exact double whose product by 100 ends in .5.
    std::uniform_int_distribution<std::int64_t> odd(-(std::int64_t{1} << 48),
                                                    std::int64_t{1} << 48);
    for (int i = 0; i < 500000 && !too_many_failures(); ++i) {
        // 2m + 1 stays below 2^50 and converts exactly, and dividing by 8 only lowers the
        // exponent. m = 0 gives 0.125 and m = 1 gives 0.375, ties that must go to the even cent.
        expect_exact(static_cast<double>(2 * odd(random_) + 1) / 8.0);
    }
}

TEST_F(Round2Sweep, CentsAndBalances) {
    // Two-decimal amounts and sums of them, as a run's balance goes.
    std::uniform_int_distribution<std::int64_t> cents(-100000000, 100000000);
    for (int i = 0; i < 500000 && !too_many_failures(); ++i) {
        const double a = static_cast<double>(cents(random_)) / 100.0;
        const double b = static_cast<double>(cents(random_)) / 100.0;
        expect_exact(a);
        expect_exact(a - b);
        expect_exact(a + 36.0 * 0.1 * static_cast<double>(i % 486));
    }
}

TEST_F(Round2Sweep, AnyBitPattern) {
    for (int i = 0; i < 2000000 && !too_many_failures(); ++i) {
        expect_exact(from_bits(random_()));
    }
}

TEST_F(Round2Sweep, LargeAndTinyMagnitudes) {
    // The first range runs from the smallest subnormal, 2^-1074, up to 2^1023. The second crosses
    // 2^52, from which doubles are whole numbers.
    std::uniform_real_distribution<double> exponent(-1074.0, 1023.0);
    std::uniform_real_distribution<double> around_limit(40.0, 60.0);
    for (int i = 0; i < 500000 && !too_many_failures(); ++i) {
        const double sign = i % 2 == 0 ? 1.0 : -1.0;
        expect_exact(sign * std::exp2(exponent(random_)));
        expect_exact(sign * std::exp2(around_limit(random_)));
    }
}

}  // namespace
}  // namespace vantor::core
