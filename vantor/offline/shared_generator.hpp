// The `random` module's shared generator, reached natively while
// random.randint(0, 36) would do nothing but draw from it.
#pragma once

#include "common/py/module_globals.hpp"
#include "vantor/core/mersenne_twister.hpp"

#include <optional>

namespace vantor::offline {

// The generator's own C methods, called on the instance the way randint's
// draws change it: its state is the C generator's 624 words and index.
class shared_generator {
public:
    shared_generator(py::object instance, py::object getstate, py::object setstate)
        : instance_(std::move(instance)),
          getstate_(std::move(getstate)),
          setstate_(std::move(setstate)) {}

    core::mt_state read_state() const;
    void write_state(const core::mt_state& state) const;

private:
    py::object instance_;
    py::object getstate_;  // the C generator's own methods, unbound
    py::object setstate_;
};

// Finds the generator behind the `random` of a module's namespace.
class generator_finder {
public:
    explicit generator_finder(py::handle module);

    // The generator, while randint(0, 36) would only draw from it: the
    // namespace's `random` is the standard module, and nothing on the way
    // from its randint to the C generator's getrandbits is replaced, patched
    // or shadowed. Nothing otherwise.
    std::optional<shared_generator> untouched() const;

    const py::global_name& random() const { return random_; }

private:
    bool is_standard_module(PyObject* random) const;
    py::object attribute_of(PyObject* instance, const py::object& name) const;
    bool finds_own_method(PyObject* instance, const py::object& name, PyObject* module_dict,
                          const char* code_name) const;
    bool finds_own_getrandbits(PyObject* instance) const;

    py::global_name random_;
    py::object inst_, random_class_, randint_, index_, randrange_, randbelow_, getrandbits_,
        getstate_, setstate_;
};

}  // namespace vantor::offline
