#include "vantor/offline/shared_generator.hpp"

#include "common/py/call.hpp"

#include <cstddef>
#include <cstring>

namespace vantor::offline {
namespace {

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

// The descriptor of the C generator's own method `name` of the calling
// convention `flags`, as its type defines it; NULL when it is anything else.
PyMethodDescrObject* own_method(PyTypeObject* base, const py::object& name, int flags) {
    PyObject* method = item(base->tp_dict, name);
    if (method == nullptr || !Py_IS_TYPE(method, &PyMethodDescr_Type)) {
        return nullptr;
    }
    auto* descriptor = reinterpret_cast<PyMethodDescrObject*>(method);
    const PyMethodDef* definition = descriptor->d_method;
    if (descriptor->d_common.d_type != base || definition->ml_flags != flags ||
        PyUnicode_CompareWithASCIIString(name.get(), definition->ml_name) != 0) {
        return nullptr;
    }
    return descriptor;
}

py::object as_object(PyMethodDescrObject* descriptor) {
    return py::object::borrow(reinterpret_cast<PyObject*>(descriptor));
}

constexpr std::size_t state_words = 624;

}  // namespace

core::mt_state shared_generator::read_state() const {
    // The C method's tuple: the words, then the index.
    const py::object state = py::call(getstate_, instance_);
    core::mt_state native{};
    for (std::size_t i = 0; i <= state_words; ++i) {
        PyObject* value = PyTuple_GET_ITEM(state.get(), static_cast<Py_ssize_t>(i));
        const unsigned long word = PyLong_AsUnsignedLong(value);
        if (word == static_cast<unsigned long>(-1) && PyErr_Occurred()) {
            py::throw_error();
        }
        if (i < state_words) {
            native.words[i] = static_cast<std::uint32_t>(word);
        } else {
            native.index = static_cast<std::uint32_t>(word);
        }
    }
    return native;
}

void shared_generator::write_state(const core::mt_state& state) const {
    const py::object values = py::object::steal(PyTuple_New(state_words + 1));
    for (std::size_t i = 0; i <= state_words; ++i) {
        const unsigned long word = i < state_words ? state.words[i] : state.index;
        PyTuple_SET_ITEM(values.get(), static_cast<Py_ssize_t>(i),
                         py::object::steal(PyLong_FromUnsignedLong(word)).release());
    }
    py::call(setstate_, instance_, values);
}

generator_finder::generator_finder(py::handle module)
    : random_(module, "random"),
      inst_(interned("_inst")),
      random_class_(interned("Random")),
      randint_(interned("randint")),
      index_(interned("_index")),
      randrange_(interned("randrange")),
      randbelow_(interned("_randbelow")),
      getrandbits_(interned("getrandbits")),
      getstate_(interned("getstate")),
      setstate_(interned("setstate")) {}

bool generator_finder::is_standard_module(PyObject* random) const {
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
py::object generator_finder::attribute_of(PyObject* instance, const py::object& name) const {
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
bool generator_finder::finds_own_method(PyObject* instance, const py::object& name,
                                        PyObject* module_dict, const char* code_name) const {
    PyObject* function = item(Py_TYPE(instance)->tp_dict, name);
    if (!is_function_of(function, module_dict, code_name)) {
        return false;
    }
    const py::object found = attribute_of(instance, name);
    return found && PyMethod_Check(found.get()) && PyMethod_GET_SELF(found.get()) == instance &&
           PyMethod_GET_FUNCTION(found.get()) == function;
}

// instance.getrandbits is the C generator's own, not shadowed on the class,
// bound to the instance.
bool generator_finder::finds_own_getrandbits(PyObject* instance) const {
    const PyMethodDescrObject* own = own_method(Py_TYPE(instance)->tp_base, getrandbits_, METH_O);
    if (own == nullptr || item(Py_TYPE(instance)->tp_dict, getrandbits_) != nullptr) {
        return false;
    }
    const py::object found = attribute_of(instance, getrandbits_);
    return found && PyCFunction_CheckExact(found.get()) &&
           PyCFunction_GET_SELF(found.get()) == instance &&
           reinterpret_cast<PyCFunctionObject*>(found.get())->m_ml == own->d_method;
}

// randint -> self.randrange -> self._randbelow (the variant with getrandbits)
// -> self.getrandbits, each as the random module defined it, and the
// module's _index as it imported it.
std::optional<shared_generator> generator_finder::untouched() const {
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
        reinterpret_cast<PyObject*>(type) != item(module_dict, random_class_) ||
        !is_plain_generator_class(type) || randint_function != item(type->tp_dict, randint_) ||
        !is_function_of(randint_function, module_dict, "randint") ||
        !is_builtin_named(item(module_dict, index_), "index") ||
        !finds_own_method(instance, randrange_, module_dict, "randrange") ||
        !finds_own_method(instance, randbelow_, module_dict, "_randbelow_with_getrandbits") ||
        !finds_own_getrandbits(instance)) {
        return std::nullopt;
    }
    PyMethodDescrObject* getstate = own_method(type->tp_base, getstate_, METH_NOARGS);
    PyMethodDescrObject* setstate = own_method(type->tp_base, setstate_, METH_O);
    if (getstate == nullptr || setstate == nullptr) {
        return std::nullopt;
    }
    return shared_generator(py::object::borrow(instance), as_object(getstate), as_object(setstate));
}

}  // namespace vantor::offline
