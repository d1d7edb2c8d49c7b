// Compiled, not run, by the tests: a value is taken by a name of its
// signature, and a name the signature lacks stops the build.
#include "common/py/arguments.hpp"

namespace {

constexpr py::signature<2> parameters{"f", {"goal", "max_loss"}, 2};

}  // namespace

py::handle taken(const py::arguments<parameters>& given) { return given.get<PARAMETER>(); }
