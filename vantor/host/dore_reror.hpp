// The host's live graph window, from the host module `Dore_Reror`.
#pragma once

#include "common/py/call.hpp"
#include "common/py/module_globals.hpp"

namespace vantor::host {

class live_graph {
public:
    // Opens the window: Dore_Reror.LiveGraph("Live Stats", label, icon, initial balance).
    live_graph(py::handle module, py::handle label, py::handle initial_balance);

    void update_graph(py::handle label, py::handle spins, py::handle balances,
                      py::handle stake) const;
    void keep_alive() const;
    void run() const;

private:
    py::object window_;
};

}  // namespace vantor::host
