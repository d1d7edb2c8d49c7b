// Turning an attempt's stake into chips and clicks on the table, within the
// table's limits.
#pragma once

#include "common/py/object.hpp"
#include "vantor/core/ladder.hpp"
#include "vantor/host/rovanti.hpp"

namespace vantor::session {

// Clicks one chip on an area. The target is a copy taken when the action is
// built, so a later choice of the ladder cannot move a click.
class click_action {
public:
    explicit click_action(const core::area& area) : area_(area) {}

    void operator()(const host::rovanti& rovanti, const host::table_id& at) const;

private:
    core::area area_;
};

class placement {
public:
    placement(py::handle module, const host::table_id& at);

    // Whether `stake`, taken as a float, is within the table's limit for
    // areas of this kind.
    bool table_limit_ok(core::payout_key kind, py::handle stake) const;

    // Places `amount` on the action's area in the chips the host plans.
    // False when the table's limit refuses it; nothing is clicked then.
    // `balance` and `initial_balance` are handed to the chip selection.
    bool place_area(py::handle amount, const click_action& click, core::payout_key kind,
                    py::handle balance, py::handle initial_balance) const;

private:
    void place_by_counts(py::handle amount, const click_action& click, py::handle balance,
                         py::handle initial_balance) const;
    void place_with_doubles(py::handle amount, const click_action& click, py::handle balance,
                            py::handle initial_balance) const;

    py::handle module_;
    host::rovanti rovanti_;
    host::table_id at_;
};

}  // namespace vantor::session
