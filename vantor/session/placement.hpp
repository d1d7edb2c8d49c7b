// Turning an attempt's stake into chips and clicks on the table, within the
// table's limits.
#pragma once

#include "common/py/object.hpp"
#include "vantor/host/rovanti.hpp"
#include "vantor/session/ladder.hpp"

namespace vantor::session {

// The table-limit kind of an attempt's area, as a str: KIND_MAP[key].
py::object kind_for_limit(PayoutKey key);

// Clicks one chip on an area. The target is a copy taken when the action is
// built, so a later choice of the ladder cannot move a click.
class click_action {
public:
    explicit click_action(const Area& area) : area_(area) {}

    void operator()(const host::rovanti& rovanti, const host::table_id& at) const;

private:
    Area area_;
};

class placement {
public:
    placement(py::handle module, const host::table_id& at);

    // Whether `stake`, taken as a float, is within the table's limit for
    // `kind` (a str or None).
    bool table_limit_ok(py::handle kind, py::handle stake) const;

    // Places `amount` on the action's area in the chips the host plans.
    // False when the table's limit refuses it; nothing is clicked then.
    // `balance` and `initial_balance` are handed to the chip selection.
    bool place_area(py::handle amount, const click_action& click, py::handle kind_for_limit,
                    py::handle balance, py::handle initial_balance) const;

private:
    void place_by_counts(py::handle amount, const click_action& click, py::handle balance,
                         py::handle initial_balance) const;
    void place_with_doubles(py::handle amount, const click_action& click, py::handle balance,
                            py::handle initial_balance) const;

    py::handle module_;
    host::rovanti rovanti_;
    host::table_id at_;
    py::object max_index_;  // MAX_INDEX: kind -> position in the host's limits
};

}  // namespace vantor::session
