#include "vantor/core/plan_cache.hpp"

#include <bit>
#include <cstdint>

namespace vantor::core {
namespace {

// The same kind and the same bits: a float's sign of zero and NaN's payload
// count, so that no two amounts the interpreter could tell apart share a plan.
bool same_amount(const money& a, const money& b) {
    if (a.index() != b.index()) {
        return false;
    }
    if (const auto* whole = std::get_if<std::int64_t>(&a)) {
        return *whole == std::get<std::int64_t>(b);
    }
    return std::bit_cast<std::uint64_t>(std::get<double>(a)) ==
           std::bit_cast<std::uint64_t>(std::get<double>(b));
}

}  // namespace

std::shared_ptr<const native_plan> plan_cache::plan_for(const run_amounts& amounts) {
    bool same = made_;
    for (std::size_t i = 0; same && i < amounts.size(); ++i) {
        same = same_amount(amounts[i], amounts_[i]);
    }
    if (same) {
        return plan_;
    }
    std::optional<native_plan> made = make_plan(amounts[0], amounts[1], amounts[2], amounts[3]);
    // Forgotten first: a failed allocation leaves no stale plan under new amounts.
    made_ = false;
    plan_ = made ? std::make_shared<const native_plan>(std::move(*made)) : nullptr;
    amounts_ = amounts;
    made_ = true;
    return plan_;
}

}  // namespace vantor::core
