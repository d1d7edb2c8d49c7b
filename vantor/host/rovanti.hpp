// The one way into the host module `Rovanti`. Each call looks the module up
// in our namespace when it is made and passes its arguments by position;
// the table's own values are handed through unchanged.
#pragma once

#include "common/py/call.hpp"
#include "common/py/module_globals.hpp"

namespace vantor::host {

// The table a session plays at, as the host named it.
struct table_id {
    py::handle casino;
    py::handle table;
    py::handle currency;
    py::handle version;
};

class rovanti {
public:
    explicit rovanti(py::handle module) : module_(module) {}

    // Betting window and table state.
    bool is_light(const table_id& at) const;
    void mute(const table_id& at) const;
    void speak_message() const;
    bool bet_time_closed(const table_id& at) const;
    bool can_I_bet(const table_id& at) const;
    py::object result_check(const table_id& at, int position) const;
    py::object max_bets(const table_id& at) const;

    // Chip plans and clicks.
    py::object optimize_bet_placement(const table_id& at, py::handle amount) const;
    // The plan that means: place by chip counts (find_best_combination).
    static bool is_old_way(py::handle plan);
    // Seconds to wait before each press of the table's double button, which
    // one casino's page takes longer to accept.
    static double double_press_pause(const table_id& at);
    py::object find_best_combination(const table_id& at, py::handle amount) const;
    void click_at_base_unit(const table_id& at, py::handle chip, py::handle balance,
                            py::handle initial_balance) const;
    void click_at_double(const table_id& at, py::handle initial_balance) const;
    void click_on_first_half(const table_id& at) const;
    void click_on_second_half(const table_id& at) const;
    void click_on_twelve(const table_id& at, py::handle dozen) const;
    void click_on_six(const table_id& at, py::handle sixline) const;
    void click_on_square(const table_id& at, py::handle corner_base) const;
    void click_on_triple(const table_id& at, py::handle street) const;
    void click_on_cheval(const table_id& at, py::handle first, py::handle second) const;
    void click_on_number(const table_id& at, py::handle number) const;

    py::object get_base_units(py::handle casino, py::handle table, py::handle currency) const;

    // Report and persistence.
    py::object format_time(py::handle seconds) const;
    void save_balance(py::handle series) const;
    void save_data(py::handle record) const;
    struct email {
        py::handle casino, table, to_addr, outcome, currency, base_unit, initial_balance, balance,
            goal, total_time, strategy, from_addr;
    };
    void send_email(const email& report) const;

private:
    py::object host_function(const char* name) const {
        return py::getattr(py::global(module_, "Rovanti"), name);
    }
    template <class... Args>
    py::object call(const char* name, const Args&... args) const {
        return py::call(host_function(name), args...);
    }

    py::handle module_;
};

}  // namespace vantor::host
