// The plan of the last amounts a run was made on: a host that calls the
// simulator again and again on the same arguments builds it, and fills its
// streak tables, once.
#pragma once

#include "vantor/core/counted_plan.hpp"

#include <array>
#include <memory>

namespace vantor::core {

// A run's four amounts: base unit, initial balance, goal, loss limit.
using run_amounts = std::array<money, 4>;

class plan_cache {
public:
    // make_plan(amounts...), null for none. Shared, as a run may call Python
    // code that makes another plan while this one is played.
    std::shared_ptr<const native_plan> plan_for(const run_amounts& amounts);

private:
    run_amounts amounts_{};
    bool made_ = false;
    std::shared_ptr<const native_plan> plan_;
};

}  // namespace vantor::core
