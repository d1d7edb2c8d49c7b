#pragma once
#include <array>
#include <cstdint>
namespace vantor::core {
struct mt_state { std::array<std::uint32_t, 624> words; std::uint32_t index; };
class pocket_draws {
public:
    explicit pocket_draws(const mt_state& start) : s_(start) {}
    int next() {
        for (;;) {
            if (s_.index >= 624) twist();
            std::uint32_t y = s_.words[s_.index++];
            y ^= (y >> 11); y ^= (y << 7) & 0x9d2c5680U; y ^= (y << 15) & 0xefc60000U; y ^= (y >> 18);
            int v = static_cast<int>(y >> 26);
            if (v < 37) return v;
        }
    }
    mt_state state() const { return s_; }
private:
    void twist();
    mt_state s_;
};
}
