// Compares round2 with the interpreter's round(x, 2), bit for bit, on the
// values that tests/python/test_offline_rounding.py writes: n doubles x, then
// the n results of the interpreter, in the machine's byte order.
#include "vantor/core/round2.hpp"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

std::uint64_t bits_of(double x) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s VALUES_FILE\n", argv[0]);
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), {}};
    if (!file || bytes.empty() || bytes.size() % (2 * sizeof(double)) != 0) {
        std::fprintf(stderr, "%s: not a file of value pairs\n", argv[1]);
        return 2;
    }
    const std::size_t count = bytes.size() / (2 * sizeof(double));
    std::vector<double> values(2 * count);
    std::memcpy(values.data(), bytes.data(), bytes.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double x = values[i];
        const double expected = values[count + i];
        const double rounded = vantor::core::round2(x);
        if (bits_of(rounded) != bits_of(expected) && ++differing <= 10) {
            std::printf("round(%a, 2): interpreter %a, native %a\n", x, expected, rounded);
        }
    }
    std::printf("%zu values, %zu differ\n", count, differing);
    return differing == 0 ? 0 : 1;
}
