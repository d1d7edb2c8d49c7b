#include "vantor/offline/shared_generator.hpp"

#include "common/py/call.hpp"
#include "common/py/lookup.hpp"
#include "common/py/module_state.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <span>

namespace vantor::offline {

// A function as the module `random` defined it: its code object and defaults
// as they were when this interpreter first saw the module.
struct function_as_imported {
    py::object code;
    py::object defaults;  // empty for none

    bool is(PyObject* candidate, PyObject* module_dict) const {
        return candidate != nullptr && PyFunction_Check(candidate) &&
               PyFunction_GET_CODE(candidate) == code.get() &&
               PyFunction_GET_DEFAULTS(candidate) == defaults.get() &&
               PyFunction_GET_GLOBALS(candidate) == module_dict &&
               PyFunction_GET_KW_DEFAULTS(candidate) == nullptr &&
               PyFunction_GET_CLOSURE(candidate) == nullptr;
    }
};

// What randint's way goes through, taken when this interpreter first sees the
// standard module: later replacements of code, defaults or functions are
// then told apart from the originals by identity, whatever their names.
struct random_as_imported {
    py::object module;
    py::object generator_class;
    function_as_imported randint, randrange, randbelow;
    PyCFunction index;  // the interpreter's own operator.index
};

namespace {

py::object interned(const char* name) {
    return py::object::steal(PyUnicode_InternFromString(name));
}

// dict[key], or empty when absent.
py::object item(PyObject* dict, const py::object& key) { return py::item_if_present(dict, key); }

std::optional<function_as_imported> defined_function(PyObject* class_dict, const py::object& name,
                                                     PyObject* module_dict) {
    const py::object function = item(class_dict, name);
    if (!function || !PyFunction_Check(function.get()) ||
        PyFunction_GET_GLOBALS(function.get()) != module_dict) {
        return std::nullopt;
    }
    PyObject* defaults = PyFunction_GET_DEFAULTS(function.get());
    return function_as_imported{py::object::borrow(PyFunction_GET_CODE(function.get())),
                                defaults == nullptr ? py::object() : py::object::borrow(defaults)};
}

// The builtin behind operator.index, from the interpreter's own C module.
PyCFunction operator_index() {
    const py::object operator_module = py::import("_operator");
    const py::object index = py::getattr(operator_module, "index");
    return PyCFunction_Check(index.get()) ? PyCFunction_GetFunction(index.get()) : nullptr;
}

std::unique_ptr<random_as_imported> first_sight(const py::object& random,
                                                const random_names& names) {
    PyObject* module_dict = PyModule_GetDict(random.get());
    const py::object generator_class = item(module_dict, names.generator_class);
    if (!generator_class || !PyType_Check(generator_class.get())) {
        return nullptr;
    }
    PyObject* class_dict = reinterpret_cast<PyTypeObject*>(generator_class.get())->tp_dict;
    auto randint = defined_function(class_dict, names.randint, module_dict);
    auto randrange = defined_function(class_dict, names.randrange, module_dict);
    auto randbelow = defined_function(class_dict, names.randbelow_with_getrandbits, module_dict);
    const PyCFunction index = operator_index();
    if (!randint || !randrange || !randbelow || index == nullptr) {
        return nullptr;
    }
    return std::make_unique<random_as_imported>(
        random_as_imported{random, generator_class, std::move(*randint), std::move(*randrange),
                           std::move(*randbelow), index});
}

// The interpreter's record, taken at the first look at the standard module
// `random`. Null when there is none (nor can be).
const random_as_imported* record_for(const py::object& random, random_record& record) {
    if (!record.as_imported) {
        record.as_imported = first_sight(random, record.names);
    }
    return record.as_imported.get();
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
// convention `flags`, as its type defines it; empty when it is anything else.
py::object own_method(PyTypeObject* base, const py::object& name, int flags) {
    py::object method = item(base->tp_dict, name);
    if (!method || !Py_IS_TYPE(method.get(), &PyMethodDescr_Type)) {
        return {};
    }
    const auto* descriptor = reinterpret_cast<PyMethodDescrObject*>(method.get());
    const PyMethodDef* definition = descriptor->d_method;
    if (descriptor->d_common.d_type != base || definition->ml_flags != flags ||
        PyUnicode_CompareWithASCIIString(name.get(), definition->ml_name) != 0) {
        return {};
    }
    return method;
}

// instance.name as randint's code finds it, or nothing when it has none.
py::object attribute_of(PyObject* instance, const py::object& name) {
    return py::attribute_if_present(instance, name);
}

// The generator and its type, held for the whole check: every lookup below
// may run Python code that drops the module's references to them.
struct checked_generator {
    py::object instance;
    py::object type;
    PyObject* module_dict;  // held through the record's module

    PyTypeObject* type_object() const { return reinterpret_cast<PyTypeObject*>(type.get()); }
    PyObject* class_dict() const { return type_object()->tp_dict; }

    // instance.name is the class's own function as imported, bound to the
    // instance. The class's entry is checked first: once it is such a
    // function, the lookup on the instance calls no descriptor of anyone
    // else's, and the instance's dict holds str keys only.
    bool finds_own_method(const py::object& name, const function_as_imported& defined) const {
        const py::object function = item(class_dict(), name);
        if (!defined.is(function.get(), module_dict)) {
            return false;
        }
        const py::object found = attribute_of(instance.get(), name);
        return found && PyMethod_Check(found.get()) &&
               PyMethod_GET_SELF(found.get()) == instance.get() &&
               PyMethod_GET_FUNCTION(found.get()) == function.get();
    }

    // instance.getrandbits is the C generator's own, not shadowed on the
    // class, bound to the instance.
    bool finds_own_getrandbits(const py::object& name) const {
        const py::object own = own_method(type_object()->tp_base, name, METH_O);
        if (!own || item(class_dict(), name)) {
            return false;
        }
        const py::object found = attribute_of(instance.get(), name);
        return found && PyCFunction_CheckExact(found.get()) &&
               PyCFunction_GET_SELF(found.get()) == instance.get() &&
               reinterpret_cast<PyCFunctionObject*>(found.get())->m_ml ==
                   reinterpret_cast<PyMethodDescrObject*>(own.get())->d_method;
    }
};

// sys.modules[name], or empty when absent.
py::object imported_module(const py::object& name) {
    PyObject* found = PyImport_GetModule(name.get());
    if (found == nullptr) {
        if (PyErr_Occurred()) {
            py::throw_error();
        }
        return {};
    }
    return py::object::steal(found);
}

// Every key of `dict` is an exact str: looking a name up in it then runs no
// Python code. A key of any other kind compares with the name through an
// __eq__ of its own, which may change what an earlier lookup of the check
// found; such a namespace is left to the interpreter.
bool has_only_str_keys(PyObject* dict) {
    Py_ssize_t position = 0;
    PyObject* key = nullptr;
    PyObject* value = nullptr;
    while (PyDict_Next(dict, &position, &key, &value)) {
        if (!PyUnicode_CheckExact(key)) {
            return false;
        }
    }
    return true;
}

std::uint64_t version_tag(PyObject* dict) {
    // Deprecated for the interpreter's own optimizations, still renewed by
    // every change of the dict in 3.12.
#if defined(_MSC_VER)
#pragma warning(push)
#pragma warning(disable : 4996)
#else
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
    return reinterpret_cast<PyDictObject*>(dict)->ma_version_tag;
#if defined(_MSC_VER)
#pragma warning(pop)
#else
#pragma GCC diagnostic pop
#endif
}

bool is_operator_index(const py::object& candidate, PyCFunction index) {
    return candidate && PyCFunction_Check(candidate.get()) &&
           PyCFunction_GetFunction(candidate.get()) == index;
}

constexpr std::size_t state_words = 624;

// The C generator's object: its header, the index as an int, the words.
constexpr std::size_t index_offset = sizeof(PyObject);
constexpr std::size_t words_offset = index_offset + sizeof(int);
constexpr std::size_t state_end = words_offset + state_words * sizeof(std::uint32_t);

std::uint32_t index_in_memory(PyObject* instance) {
    int index = 0;
    std::memcpy(&index, reinterpret_cast<const unsigned char*>(instance) + index_offset,
                sizeof index);
    return static_cast<std::uint32_t>(index);
}

void set_index_in_memory(PyObject* instance, std::uint32_t index) {
    const int value = static_cast<int>(index);
    std::memcpy(reinterpret_cast<unsigned char*>(instance) + index_offset, &value, sizeof value);
}

std::span<std::uint32_t, core::mt_block_words> words_in_memory(PyObject* instance) {
    auto* bytes = reinterpret_cast<unsigned char*>(instance);
    return std::span<std::uint32_t, core::mt_block_words>(
        reinterpret_cast<std::uint32_t*>(bytes + words_offset), core::mt_block_words);
}

core::mt_state memory_state(PyObject* instance) {
    core::mt_state state{};
    const auto words = words_in_memory(instance);
    std::copy(words.begin(), words.end(), state.words.begin());
    state.index = index_in_memory(instance);
    return state;
}

void set_memory_state(PyObject* instance, const core::mt_state& state) {
    std::copy(state.words.begin(), state.words.end(), words_in_memory(instance).begin());
    set_index_in_memory(instance, state.index);
}

bool same_state(const core::mt_state& a, const core::mt_state& b) {
    return a.words == b.words && a.index == b.index;
}

// Two states unlike each other and any seeded one.
core::mt_state pattern(std::uint32_t salt, std::uint32_t index) {
    core::mt_state state{};
    for (std::uint32_t i = 0; i < state_words; ++i) {
        state.words[i] = (i + 1) * 2654435761u ^ salt;
    }
    state.index = index;
    return state;
}

}  // namespace

bool shared_generator::state_lies_in_memory() const {
    PyObject* instance = instance_.get();
    const PyTypeObject* base = Py_TYPE(instance)->tp_base;
    if (base == nullptr || base->tp_itemsize != 0 ||
        base->tp_basicsize < static_cast<Py_ssize_t>(state_end)) {
        return false;
    }
    if (!same_state(memory_state(instance), read_state())) {
        return false;
    }
    const core::mt_state set = pattern(0x5a5a5a5au, 123);
    write_state(set);
    if (!same_state(memory_state(instance), set)) {
        return false;
    }
    const core::mt_state written = pattern(0xa5a5a5a5u, 7);
    set_memory_state(instance, written);
    return same_state(read_state(), written);
}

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

bool shared_generator::has_state_of(const core::pocket_draws& draws) const {
    const core::mt_state own = read_state();
    const core::mt_state drawn = draws.state();
    return own.words == drawn.words && own.index == drawn.index;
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

namespace {

std::unique_ptr<core::mt_state> copy_unless_in_memory(const shared_generator& generator,
                                                      bool in_memory) {
    return in_memory ? nullptr : std::make_unique<core::mt_state>(generator.read_state());
}

}  // namespace

taken_state::taken_state(shared_generator generator)
    : generator_(std::move(generator)),
      copy_(copy_unless_in_memory(generator_, generator_.in_memory_)),
      draws_(copy_ ? core::pocket_draws(copy_->words, copy_->index)
                   : core::pocket_draws(words_in_memory(generator_.instance_.get()),
                                        index_in_memory(generator_.instance_.get()))) {}

void taken_state::put_back() const {
    if (copy_) {
        generator_.write_state(draws_.state());
        return;
    }
    set_index_in_memory(generator_.instance_.get(), draws_.index());
}

random_names::random_names()
    : random(interned("random")),
      generator_class(interned("Random")),
      inst(interned("_inst")),
      index(interned("_index")),
      randint(interned("randint")),
      randrange(interned("randrange")),
      randbelow(interned("_randbelow")),
      randbelow_with_getrandbits(interned("_randbelow_with_getrandbits")),
      getrandbits(interned("getrandbits")),
      getstate(interned("getstate")),
      setstate(interned("setstate")) {}

bool str_keys_record::holds_for(PyObject* dict) {
    const std::uint64_t version = version_tag(dict);
    if (dict == scanned_ && version == version_) {
        return true;
    }
    scanned_ = nullptr;
    if (!has_only_str_keys(dict)) {
        return false;
    }
    scanned_ = dict;
    version_ = version;
    return true;
}

random_record::random_record() = default;
random_record::~random_record() = default;

generator_finder::generator_finder(py::handle module, random_record& record)
    : random_(module, "random"), record_(record) {}

// randint -> self.randrange -> self._randbelow (the variant with getrandbits)
// -> self.getrandbits, each as the random module defined it, and the
// module's _index the interpreter's operator.index.
std::optional<shared_generator> generator_finder::untouched() const {
    const py::object random = random_.get();
    if (!PyModule_CheckExact(random.get())) {
        return std::nullopt;
    }
    if (imported_module(random_.key()).get() != random.get()) {
        return std::nullopt;
    }
    const random_names& names = record_.names;
    const random_as_imported* record = record_for(random, record_);
    if (record == nullptr || record->module.get() != random.get()) {
        return std::nullopt;
    }
    PyObject* module_dict = PyModule_GetDict(random.get());
    if (!record_.module_keys.holds_for(module_dict)) {
        return std::nullopt;
    }
    const py::object randint = item(module_dict, names.randint);
    if (!randint || !PyMethod_Check(randint.get())) {
        return std::nullopt;
    }
    const checked_generator generator{
        py::object::borrow(PyMethod_GET_SELF(randint.get())),
        py::object::borrow(reinterpret_cast<PyObject*>(Py_TYPE(PyMethod_GET_SELF(randint.get())))),
        module_dict};
    const py::object randint_function = py::object::borrow(PyMethod_GET_FUNCTION(randint.get()));
    if (generator.type.get() != record->generator_class.get() ||
        !is_plain_generator_class(generator.type_object())) {
        return std::nullopt;
    }
    // random.Random's instances have a dict of their own.
    const py::object instance_dict =
        py::object::steal(PyObject_GenericGetDict(generator.instance.get(), nullptr));
    if (!record_.instance_keys.holds_for(instance_dict.get()) ||
        item(module_dict, names.inst).get() != generator.instance.get() ||
        item(module_dict, names.generator_class).get() != generator.type.get() ||
        item(generator.class_dict(), names.randint).get() != randint_function.get() ||
        !record->randint.is(randint_function.get(), module_dict) ||
        !is_operator_index(item(module_dict, names.index), record->index) ||
        !generator.finds_own_method(names.randrange, record->randrange) ||
        !generator.finds_own_method(names.randbelow, record->randbelow) ||
        !generator.finds_own_getrandbits(names.getrandbits)) {
        return std::nullopt;
    }
    PyTypeObject* base = generator.type_object()->tp_base;
    py::object getstate = own_method(base, names.getstate, METH_NOARGS);
    py::object setstate = own_method(base, names.setstate, METH_O);
    if (!getstate || !setstate) {
        return std::nullopt;
    }
    return shared_generator(generator.instance, std::move(getstate), std::move(setstate),
                            record_.state_in_memory);
}

}  // namespace vantor::offline
