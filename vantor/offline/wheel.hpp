// The simulated wheel: each spin is one random.randint(0, 36) of the `random`
// that the module's namespace holds at that moment.
#pragma once

#include "common/py/object.hpp"
#include "vantor/namespace.hpp"
#include "vantor/offline/spin_loop.hpp"

#include <optional>
#include <utility>

namespace vantor::offline {

// The standard module's shared generator, drawn from as randint(0, 36) draws
// from it: getrandbits(6) until the value is below 37.
class generator {
public:
    generator(py::object instance, PyCFunction getrandbits, py::handle six)
        : instance_(std::move(instance)), getrandbits_(getrandbits), six_(six) {}

    // One spin; whether it landed on a covered number.
    bool spin() const;

private:
    Py_ssize_t draw() const;

    py::object instance_;
    PyCFunction getrandbits_;
    py::handle six_;
};

class wheel {
public:
    explicit wheel(py::handle module);

    // The generator itself, while randint(0, 36) would do nothing but draw
    // from it: the namespace's `random` is the standard module, and nothing on
    // the way from its randint to getrandbits is replaced, patched or
    // shadowed; NULL otherwise. Only Python code can change the answer, so it
    // is kept until Python code may have run: a spin through randint does
    // that, and so does whatever the caller reports with recheck().
    const generator* untouched_generator() const;

    void recheck() const { verdict_.reset(); }

    // One spin through the namespace: random.randint(0, 36), then whether the
    // result is in the covered numbers.
    bool spin() const;

    // Spins through the namespace, as many as after_draw(hit) asks for by
    // returning true.
    template <class AfterDraw>
    void spin_until(AfterDraw&& after_draw) const {
        recheck();
        auto settle = [&](PyObject* result) { return after_draw(covers(result)); };
        loop().run(settle);
    }

private:
    // `result in winning_numbers`.
    bool covers(PyObject* result) const;
    const spin_loop& loop() const;
    std::optional<generator> find_untouched_generator() const;
    bool is_standard_module(PyObject* random) const;
    py::object attribute_of(PyObject* instance, const py::object& name) const;
    bool finds_own_method(PyObject* instance, const py::object& name, PyObject* module_dict,
                          const char* code_name) const;
    PyCFunction own_getrandbits(PyObject* instance) const;

    global_name random_;
    // Made once: the plain spin looks `randint` up every time.
    py::object randint_, inst_, Random_, index_, randrange_, randbelow_, getrandbits_;
    py::object zero_, thirty_six_, six_;
    py::object covered_;
    py::handle module_;
    mutable std::optional<spin_loop> loop_;  // made at the first run that needs it
    mutable std::optional<std::optional<generator>> verdict_;
};

}  // namespace vantor::offline
