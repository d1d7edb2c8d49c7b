/*
 * Wraps one window object of the host: the constructor creates it and keeps the reference, and the
 * other methods forward to that same object by method name.
 */
#include "vantor/host/dore_reror.hpp"

namespace vantor::host {

// LiveGraph is looked up only here, so replacing it later affects the next live_graph and not a
// window already made.
live_graph::live_graph(py::handle module, py::handle label, py::handle initial_balance) {
    py::object constructor = py::getattr(py::global(module, "Dore_Reror"), "LiveGraph");
    py::object title = py::str_from("Live Stats");
    py::object icon = py::str_from("assets/Rovanti_logo.ico");
    window_ = py::call(constructor, title, label, icon, initial_balance);
}

void live_graph::update_graph(py::handle label, py::handle spins, py::handle balances,
                              py::handle stake) const {
    py::call_method(window_, "update_graph", label, spins, balances, stake);
}

void live_graph::keep_alive() const { py::call_method(window_, "keep_alive"); }

void live_graph::run() const { py::call_method(window_, "run"); }

}  // namespace vantor::host
