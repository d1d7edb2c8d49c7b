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

// The outputs of a block's words, in order: outputs[i] is what the
// interpreter's getrandbits(32) gives for word i.
struct mt_outputs {
    std::array<std::uint32_t, mt_block_words> outputs;
    std::uint32_t first;  // the first output not drawn before
};

// The rest of the current block, twisting first when it is used up; the state
// is left as after drawing all of it (index 624). Returned by value, so that
// the compiler knows the outputs alias nothing and vectorises their loop.
mt_outputs next_block(mt_state& state) noexcept;

// randint(0, 36) draws from that state, many at a time.
class pocket_draws {
public:
    explicit pocket_draws(const mt_state& start) noexcept : state_(start) {}

    // The next pocket, 0..36.
    int next() noexcept {
        if (next_ == count_) [[unlikely]] {
            refill();
        }
        return static_cast<int>(draws_[next_++] & pocket_mask);
    }

    // The generator exactly as after the draws made so far.
    mt_state state() const noexcept;

private:
    // An accepted draw packs its pocket with the index after its word: a
    // single store per word while filtering, and the index without a search.
    static constexpr std::uint32_t pocket_mask = 0xff;
    static constexpr unsigned index_shift = 8;

    void refill() noexcept;

    mt_state state_;  // the words as after the last twist made; the start until the first draw
    std::array<std::uint32_t, mt_block_words> draws_{};
    std::uint32_t count_ = 0;
    std::uint32_t next_ = 0;
};

}  // namespace vantor::core
