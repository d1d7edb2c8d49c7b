#include "vantor/core/mersenne_twister.hpp"
namespace vantor::core {
void pocket_draws::twist() {
    constexpr int n = 624, m = 397;
    auto& mt = s_.words;
    int kk;
    std::uint32_t y;
    for (kk = 0; kk < n - m; kk++) {
        y = (mt[kk] & 0x80000000U) | (mt[kk + 1] & 0x7fffffffU);
        mt[kk] = mt[kk + m] ^ (y >> 1) ^ ((y & 1U) ? 0x9908b0dfU : 0U);
    }
    for (; kk < n - 1; kk++) {
        y = (mt[kk] & 0x80000000U) | (mt[kk + 1] & 0x7fffffffU);
        mt[kk] = mt[kk + (m - n)] ^ (y >> 1) ^ ((y & 1U) ? 0x9908b0dfU : 0U);
    }
    y = (mt[n - 1] & 0x80000000U) | (mt[0] & 0x7fffffffU);
    mt[n - 1] = mt[m - 1] ^ (y >> 1) ^ ((y & 1U) ? 0x9908b0dfU : 0U);
    s_.index = 0;
}
}
