// The live rules' money over doubles, for amounts the player gives as floats:
// each operation is the interpreter's own float arithmetic, and round2 its
// round(x, 2). The stake level is the one int among them; it stays exact as
// a double up to 2**53, and beyond that the interpreter's int would not be
// followed, so the level refuses to grow past it.
#pragma once

#include "vantor/core/round2.hpp"

#include <cmath>
#include <stdexcept>

namespace vantor::lab {

inline constexpr double exact_int_limit = 9007199254740992.0;  // 2**53

struct double_numbers {
    using number = double;

    static double add(double a, double b) { return a + b; }
    static double subtract(double a, double b) { return a - b; }
    static double multiply(double a, double b) { return a * b; }
    static double in_place_add(double a, double b) { return a + b; }
    static double in_place_subtract(double a, double b) { return a - b; }
    // Only the stake level is multiplied in place.
    static double in_place_multiply(double a, double b) {
        const double level = a * b;
        if (std::fabs(level) > exact_int_limit) {
            throw std::range_error("the stake level passed 2**53, beyond the lab's exact range");
        }
        return level;
    }
    static double round2(double value) { return core::round2(value); }
    static double from_long(long value) { return static_cast<double>(value); }
    static bool greater_equal(double a, double b) { return a >= b; }
    static bool less(double a, double b) { return a < b; }
    static bool equal(double a, double b) { return a == b; }
};

}  // namespace vantor::lab
