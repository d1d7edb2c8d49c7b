// The lab's own wheel: xoshiro256** (Blackman and Vigna), its state filled by
// splitmix64 from the seed and the session's number, so that every session
// has a stream of its own and the same seed plays the same sessions on any
// number of threads. A pocket 0..36 is drawn without bias by Lemire's
// multiply-and-reject method.
#pragma once

#include <array>
#include <cstdint>

namespace vantor::lab {

class wheel {
public:
    wheel(std::uint64_t seed, std::uint64_t session) {
        std::uint64_t mix = seed ^ (session * 0xD1B54A32D192ED03ULL);
        for (std::uint64_t& word : state_) {
            word = splitmix64(mix);
        }
    }

    int draw() {
        constexpr std::uint64_t pockets = 37;
        // 2**64 mod 37: products whose low part falls below it are redrawn.
        constexpr std::uint64_t reject_below = (0 - pockets) % pockets;
        for (;;) {
            const std::uint64_t x = next();
            if (x * pockets >= reject_below) {
                return static_cast<int>(high_word(x, pockets));
            }
        }
    }

private:
    static std::uint64_t splitmix64(std::uint64_t& x) {
        std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // The upper 64 bits of the 128-bit product, in portable C++.
    static std::uint64_t high_word(std::uint64_t a, std::uint64_t b) {
        const std::uint64_t a_lo = a & 0xFFFFFFFFU;
        const std::uint64_t a_hi = a >> 32;
        const std::uint64_t b_lo = b & 0xFFFFFFFFU;
        const std::uint64_t b_hi = b >> 32;
        const std::uint64_t lo_lo = a_lo * b_lo;
        const std::uint64_t hi_lo = a_hi * b_lo;
        const std::uint64_t lo_hi = a_lo * b_hi;
        const std::uint64_t middle = (lo_lo >> 32) + (hi_lo & 0xFFFFFFFFU) + lo_hi;
        return a_hi * b_hi + (hi_lo >> 32) + (middle >> 32);
    }

    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

    std::uint64_t next() {
        const std::uint64_t result = rotl(state_[1] * 5, 7) * 9;
        const std::uint64_t t = state_[1] << 17;
        state_[2] ^= state_[0];
        state_[3] ^= state_[1];
        state_[1] ^= state_[2];
        state_[0] ^= state_[3];
        state_[2] ^= t;
        state_[3] = rotl(state_[3], 45);
        return result;
    }

    std::array<std::uint64_t, 4> state_{};
};

}  // namespace vantor::lab
