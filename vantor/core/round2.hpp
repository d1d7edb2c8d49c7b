// The interpreter's round(x, 2) on a float: x rounded to two decimals on its
// exact binary value, ties to even, read back as the nearest double; NaN and
// the infinities come back unchanged, and a zero keeps the sign of x.
#pragma once

namespace vantor::core {

// A few operations for nearly every value; the exact conversion only when
// x * 100 lies too close to a half for its rounding to be certain.
double round2(double x);

// Through the decimal text: right for every double, and slow.
double round2_exact(double x);

}  // namespace vantor::core
