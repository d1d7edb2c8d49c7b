#include "vantor/core/round2.hpp"

#include <charconv>
#include <cmath>

namespace vantor::core {

double round2_exact(double x) {
    if (!std::isfinite(x)) {
        return x;
    }
    // The longest text: a sign, 309 digits, the point and two decimals.
    char text[320];
    const auto written = std::to_chars(text, text + sizeof text, x, std::chars_format::fixed, 2);
    double rounded = 0.0;
    std::from_chars(text, written.ptr, rounded, std::chars_format::fixed);
    return rounded;
}

double round2(double x) {
    // Below this, x * 100 is under 2^51, where adding and taking away 1.5 * 2^52
    // rounds it to an integer, ties to even.
    constexpr double fast_limit = 0x1p44;
    constexpr double integer_shift = 0x1.8p52;
    if (!(std::fabs(x) < fast_limit)) {
        return round2_exact(x);
    }
    const double scaled = x * 100.0;
    const double whole = (scaled + integer_shift) - integer_shift;
    // scaled is within half an ulp of the exact product, and this margin is two
    // of those halves: outside it, both round to the same integer.
    const double distance_to_half = std::fabs(std::fabs(scaled - whole) - 0.5);
    if (distance_to_half <= std::fabs(scaled) * 0x1p-52) {
        return round2_exact(x);
    }
    // The quotient of two exact values is the double nearest to whole / 100.
    return std::copysign(whole, x) / 100.0;
}

}  // namespace vantor::core
