// The interpreter's shared random generator (MT19937, as its _random module
// keeps it), advanced natively: its state read once, draws made here, and the
// state written back bit for bit as the interpreter's own calls leave it.
#pragma once

#include <array>
#include <cstdint>

namespace vantor::core {

inline constexpr std::uint32_t mt_block_words = 624;

// The shared generator's state as the interpreter keeps it.
struct mt_state {
    std::array<std::uint32_t, mt_block_words> words;
    std::uint32_t index;  // 0..624: the next word to use; 624 means regenerate first
};

// A word's output: what getrandbits(32) gives for it.
constexpr std::uint32_t tempered(std::uint32_t y) {
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680;
    y ^= (y << 15) & 0xefc60000;
    y ^= y >> 18;
    return y;
}

}  // namespace vantor::core
