#include "vantor/offline/wheel.hpp"

#include "common/py/call.hpp"
#include "common/py/sequence.hpp"
#include "vantor/offline/progression.hpp"

#include <cstring>

namespace vantor::offline {
namespace {

constexpr long pockets = 37;

py::object interned(const char* name) {
    return py::object::steal(PyUnicode_InternFromString(name));
}

// dict[key], borrowed, or NULL when absent.
PyObject* item(PyObject* dict, const py::object& key) {
    PyObject* found = PyDict_GetItemWithError(dict, key.get());
    if (found == nullptr && PyErr_Occurred()) {
        py::throw_error();
    }
    return found;
}

// A function that the module with this namespace defined under this name.
bool is_function_of(PyObject* candidate, PyObject* module_dict, const char* name) {
    if (candidate == nullptr || !PyFunction_Check(candidate) ||
        PyFunction_GET_GLOBALS(candidate) != module_dict) {
        return false;
    }
    auto* code = reinterpret_cast<PyCodeObject*>(PyFunction_GET_CODE(candidate));
    return PyUnicode_CompareWithASCIIString(code->co_name, name) == 0;
}

// owner.name as the interpreter finds it. On a plain module that is the
// entry of its namespace, which the module type has nothing to shadow with.
py::object attribute(PyObject* owner, const py::object& name) {
    if (PyModule_CheckExact(owner)) {
        if (PyObject* found = item(PyModule_GetDict(owner), name)) {
            return py::object::borrow(found);
        }
    }
    return py::object::steal(PyObject_GetAttr(owner, name.get()));
}

bool is_builtin_named(PyObject* candidate, const char* name) {
    return candidate != nullptr && PyCFunction_CheckExact(candidate) &&
           std::strcmp(reinterpret_cast<PyCFunctionObject*>(candidate)->m_ml->ml_name, name) == 0;
}

// random.Random exactly: its MRO is itself, the C generator and object, and
// attributes of its instances are found the ordinary way.
bool is_plain_generator_class(PyTypeObject* type) {
    PyObject* mro = type->tp_mro;
    PyTypeObject* base = type->tp_base;
    return mro != nullptr && PyTuple_GET_SIZE(mro) == 3 &&
           PyTuple_GET_ITEM(mro, 0) == reinterpret_cast<PyObject*>(type) &&
           PyTuple_GET_ITEM(mro, 1) == reinterpret_cast<PyObject*>(base) &&
           PyTuple_GET_ITEM(mro, 2) == reinterpret_cast<PyObject*>(&PyBaseObject_Type) &&
           std::strcmp(base->tp_name, "_random.Random") == 0 &&
           type->tp_getattro == PyObject_GenericGetAttr;
}

}  // namespace

bool generator::spin() const {
    Py_ssize_t number = draw();
    while (number >= pockets) {
        number = draw();
    }
    return is_covered(number);
}

Py_ssize_t generator::draw() const {
    const py::object bits = py::object::steal(getrandbits_(instance_.get(), six_.ptr()));
    // Six bits make a compact int, read in place.
    return PyUnstable_Long_CompactValue(reinterpret_cast<PyLongObject*>(bits.get()));
}

wheel::wheel(py::handle module)
    : random_(module, "random"),
      randint_(interned("randint")),
      inst_(interned("_inst")),
      Random_(interned("Random")),
      index_(interned("_index")),
      randrange_(interned("randrange")),
      randbelow_(interned("_randbelow")),
      getrandbits_(interned("getrandbits")),
      zero_(py::object::steal(PyLong_FromLong(0))),
      thirty_six_(py::object::steal(PyLong_FromLong(pockets - 1))),
      six_(py::object::steal(PyLong_FromLong(6))),
      covered_(py::new_list()),
      module_(module) {
    for (int number : covered_numbers) {
        const py::object value = py::object::steal(PyLong_FromLong(number));
        py::append(covered_, value);
    }
}

bool wheel::spin() const {
    recheck();
    const py::object random = random_.get();
    const py::object randint = attribute(random.get(), randint_);
    const py::object result = py::call(randint, zero_, thirty_six_);
    return covers(result.get());
}

bool wheel::covers(PyObject* result) const {
    if (PyLong_CheckExact(result)) {
        // An int beyond the compact ones is none of the covered numbers.
        const auto* number = reinterpret_cast<PyLongObject*>(result);
        return PyUnstable_Long_IsCompact(number) &&
               is_covered(PyUnstable_Long_CompactValue(number));
    }
    return py::check(PySequence_Contains(covered_.get(), result)) == 1;
}

const spin_loop& wheel::loop() const {
    if (!loop_) {
        loop_.emplace(module_);
    }
    return *loop_;
}

bool wheel::is_standard_module(PyObject* random) const {
    if (!PyModule_CheckExact(random)) {
        return false;
    }
    PyObject* found = PyImport_GetModule(random_.key().get());
    if (found == nullptr) {
        if (PyErr_Occurred()) {
            py::throw_error();
        }
        return false;
    }
    const py::object imported = py::object::steal(found);
    return imported.get() == random;
}

// instance.name as randint's code finds it, or nothing when it has none.
py::object wheel::attribute_of(PyObject* instance, const py::object& name) const {
    PyObject* found = PyObject_GetAttr(instance, name.get());
    if (found == nullptr && PyErr_ExceptionMatches(PyExc_AttributeError)) {
        PyErr_Clear();
        return {};
    }
    return py::object::steal(found);
}

// instance.name is the class's own function, defined by the random module
// under code_name, bound to the instance. The class's entry is checked first:
// once it is such a function, the lookup on the instance runs no Python code.
bool wheel::finds_own_method(PyObject* instance, const py::object& name, PyObject* module_dict,
                             const char* code_name) const {
    PyObject* function = item(Py_TYPE(instance)->tp_dict, name);
    if (!is_function_of(function, module_dict, code_name)) {
        return false;
    }
    const py::object found = attribute_of(instance, name);
    return found && PyMethod_Check(found.get()) && PyMethod_GET_SELF(found.get()) == instance &&
           PyMethod_GET_FUNCTION(found.get()) == function;
}

// The C generator's own getrandbits, as instance.getrandbits finds it: not on
// the class, the C generator's method descriptor, bound to the instance.
PyCFunction wheel::own_getrandbits(PyObject* instance) const {
    PyTypeObject* base = Py_TYPE(instance)->tp_base;
    PyObject* method = item(base->tp_dict, getrandbits_);
    if (item(Py_TYPE(instance)->tp_dict, getrandbits_) != nullptr || method == nullptr ||
        !Py_IS_TYPE(method, &PyMethodDescr_Type)) {
        return nullptr;
    }
    auto* descriptor = reinterpret_cast<PyMethodDescrObject*>(method);
    PyMethodDef* definition = descriptor->d_method;
    if (descriptor->d_common.d_type != base || definition->ml_flags != METH_O ||
        std::strcmp(definition->ml_name, "getrandbits") != 0) {
        return nullptr;
    }
    const py::object found = attribute_of(instance, getrandbits_);
    if (!found || !PyCFunction_CheckExact(found.get()) ||
        PyCFunction_GET_SELF(found.get()) != instance ||
        reinterpret_cast<PyCFunctionObject*>(found.get())->m_ml != definition) {
        return nullptr;
    }
    return definition->ml_meth;
}

const generator* wheel::untouched_generator() const {
    if (!verdict_) {
        verdict_.emplace(find_untouched_generator());
    }
    return *verdict_ ? &**verdict_ : nullptr;
}

// randint -> self.randrange -> self._randbelow (the variant with getrandbits)
// -> self.getrandbits, each as the random module defined it, and the
// module's _index as it imported it.
std::optional<generator> wheel::find_untouched_generator() const {
    const py::object random = random_.get();
    if (!is_standard_module(random.get())) {
        return std::nullopt;
    }
    PyObject* module_dict = PyModule_GetDict(random.get());
    PyObject* randint = item(module_dict, randint_);
    if (randint == nullptr || !PyMethod_Check(randint)) {
        return std::nullopt;
    }
    PyObject* instance = PyMethod_GET_SELF(randint);
    PyObject* randint_function = PyMethod_GET_FUNCTION(randint);
    PyTypeObject* type = Py_TYPE(instance);
    if (instance != item(module_dict, inst_) ||
        reinterpret_cast<PyObject*>(type) != item(module_dict, Random_) ||
        !is_plain_generator_class(type) || randint_function != item(type->tp_dict, randint_) ||
        !is_function_of(randint_function, module_dict, "randint") ||
        !is_builtin_named(item(module_dict, index_), "index") ||
        !finds_own_method(instance, randrange_, module_dict, "randrange") ||
        !finds_own_method(instance, randbelow_, module_dict, "_randbelow_with_getrandbits")) {
        return std::nullopt;
    }
    const PyCFunction getrandbits = own_getrandbits(instance);
    if (getrandbits == nullptr) {
        return std::nullopt;
    }
    return generator(py::object::borrow(instance), getrandbits, six_);
}

}  // namespace vantor::offline
