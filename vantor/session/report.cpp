#include "vantor/session/report.hpp"

#include "common/py/module_globals.hpp"
#include "common/py/number.hpp"
#include "common/py/sequence.hpp"
#include "sender_address.hpp"
#include "vantor/session/clock.hpp"

namespace vantor::session {
namespace {

// The local date, day first: datetime.now().strftime("%d/%m/%Y").
py::object today(py::handle module) {
    py::object moment = py::call_method(py::global(module, "datetime"), "now");
    return py::call_method(moment, "strftime", py::str_from("%d/%m/%Y"));
}

}  // namespace

void report(const session& s) {
    const money& cash = s.cash;
    add_point(s);
    if (s.graph) {
        s.graph->update_graph(s.label, s.spins, s.balances, py::from_long(0));
        s.graph->keep_alive();
    }
    py::object outcome = py::str_from(core::outcome_name(core::outcome_of(cash)));
    py::object end_time = now(s.module);
    py::object seconds =
        py::object::steal(PyNumber_Long(py::subtract(end_time, s.start_time).get()));
    py::object total_time = s.rovanti.format_time(seconds);
    py::object formatted_date = today(s.module);
    s.rovanti.save_balance(s.spins);
    s.rovanti.save_balance(s.balances);

    py::object record = py::new_list();
    for (py::handle field :
         {py::handle(formatted_date), s.at.casino, py::handle(s.label), py::handle(cash.base_unit),
          py::handle(cash.initial_balance), py::handle(cash.goal), py::handle(cash.balance),
          py::handle(outcome), py::handle(total_time)}) {
        py::append(record, field);
    }
    s.rovanti.save_data(record);

    py::object from_addr = py::str_from(sender_address);
    s.rovanti.send_email({s.at.casino, s.at.table, s.to_addr, outcome, s.at.currency,
                          cash.base_unit, cash.initial_balance, cash.balance, cash.goal, total_time,
                          s.label, from_addr});
    if (s.graph) {
        s.graph->run();
    }
}

}  // namespace vantor::session
