#include "vantor/core/pocket_draws.hpp"

#include <algorithm>
#include <bit>

namespace vantor::core {

// A block may hold no accepted word (the rest of a block started late): the
// next draw then goes on to the block after it, as the interpreter's does.
void pocket_draws::refill() noexcept {
    std::uint32_t first = index_;
    if (first == mt_block_words) {
        path_->twist(words_);
        first = 0;
    }
    index_ = mt_block_words;
    path_->filter(words_, masks_);
    // Words drawn before take no part.
    for (std::uint32_t group = 0; group * group_words < first; ++group) {
        const std::uint32_t drawn = first - group * group_words;
        const std::uint64_t keep = drawn >= group_words ? 0 : ~std::uint64_t{0} << drawn;
        masks_.accepted[group] &= keep;
        masks_.covered[group] &= keep;
    }
    group_ = 0;
    left_ = masks_.accepted[0];
}

std::uint32_t pocket_draws::index() const noexcept {
    // The group's words drawn so far; none only before the first draw.
    const std::uint64_t drawn = masks_.accepted[group_] & ~left_;
    if (drawn == 0) {
        return index_;
    }
    return group_ * group_words + static_cast<std::uint32_t>(std::bit_width(drawn));
}

mt_state pocket_draws::state() const noexcept {
    mt_state now{};
    std::copy_n(words_, mt_block_words, now.words.begin());
    now.index = index();
    return now;
}

}  // namespace vantor::core
