// The `random` module's shared generator, reached natively while
// random.randint(0, 36) would do nothing but draw from it.
#pragma once

#include "common/py/module_globals.hpp"
#include "vantor/core/mersenne_twister.hpp"
#include "vantor/core/pocket_draws.hpp"

#include <cstdint>
#include <memory>
#include <optional>

namespace vantor::offline {

// The generator's own C methods, called on the instance the way randint's
// draws change it: its state is the C generator's 624 words and index. Where
// the check of state_lies_in_memory has found the state in the object's own
// memory as those methods read and write it, native draws are made there
// (taken_state): no transfer but the index, which cannot fail.
class shared_generator {
public:
    shared_generator(py::object instance, py::object getstate, py::object setstate, bool in_memory)
        : instance_(std::move(instance)),
          getstate_(std::move(getstate)),
          setstate_(std::move(setstate)),
          in_memory_(in_memory) {}

    // Through the methods.
    core::mt_state read_state() const;
    // Whether the state of these draws is the generator's, with the
    // state-sized values kept off the caller's frame.
    bool has_state_of(const core::pocket_draws& draws) const;
    // Builds the whole state first: a failure leaves the generator as it was.
    void write_state(const core::mt_state& state) const;

    const py::object& instance() const { return instance_; }
    // The same C methods on another instance of the generator's class,
    // through the methods.
    shared_generator on(py::object other) const {
        return {std::move(other), getstate_, setstate_, false};
    }

    // Whether the state lies in the object's memory as getstate and setstate
    // see it: checked on this instance (a private one, which it writes),
    // reading the memory only after its size is known, and writing only
    // where reads have matched both methods.
    bool state_lies_in_memory() const;

private:
    friend class taken_state;

    py::object instance_;
    py::object getstate_;  // the C generator's own methods, unbound
    py::object setstate_;
    bool in_memory_;
};

// The generator's state taken for native draws, and put back: drawn where
// it lies in the object's memory, where the check found it there, so that
// only the index moves; else on a copy, through the methods. Python code must
// not run between taking and putting back.
class taken_state {
public:
    explicit taken_state(shared_generator generator);
    taken_state(const taken_state&) = delete;
    taken_state& operator=(const taken_state&) = delete;

    core::pocket_draws& draws() { return draws_; }
    const shared_generator& generator() const { return generator_; }

    // The generator as after the draws made. Raises on failure, the state
    // still taken, for another try.
    void put_back() const;

private:
    shared_generator generator_;
    std::unique_ptr<core::mt_state> copy_;  // none where drawn in place
    core::pocket_draws draws_;
};

// The names the finder looks up, made once.
struct random_names {
    random_names();

    py::object random, generator_class, inst, index, randint, randrange, randbelow,
        randbelow_with_getrandbits, getrandbits, getstate, setstate;
};

struct random_as_imported;

// Whether every key of a dict is an exact str, so that looking a name up in
// it runs no Python code. A scan that found so is not made again while the
// dict's version tag, which every change of the dict renews, stays the same.
class str_keys_record {
public:
    bool holds_for(PyObject* dict);

private:
    PyObject* scanned_ = nullptr;  // the dict last found so, compared only
    std::uint64_t version_ = 0;
};

// What the module keeps of `random` for the life of its interpreter: the
// names, and the record of what randint's way goes through, taken when the
// interpreter's standard module is first seen.
class random_record {
public:
    random_record();
    ~random_record();
    random_record(const random_record&) = delete;
    random_record& operator=(const random_record&) = delete;

    const random_names names;
    std::unique_ptr<random_as_imported> as_imported;
    bool state_in_memory = false;   // found by the draw self-check
    str_keys_record module_keys;    // of the imported module's namespace
    str_keys_record instance_keys;  // of the dict of the generator last found
};

// Finds the generator behind the `random` of a module's namespace.
class generator_finder {
public:
    generator_finder(py::handle module, random_record& record);

    // The generator, while randint(0, 36) would only draw from it: the
    // namespace's `random` is the standard module, and everything on the way
    // from its randint to the C generator's getrandbits is the very object
    // the module defined as this interpreter first saw it. Nothing otherwise.
    // Runs Python code only where the first look at `random` imports the
    // interpreter's operator module; a namespace whose keys could run any
    // (not all str) is left to the interpreter.
    std::optional<shared_generator> untouched() const;

private:
    py::global_name random_;
    random_record& record_;
};

}  // namespace vantor::offline
