// The module `Vantor_lab`: whole live sessions of the strategy at the demo's
// table, played natively, on a record's results or on a seeded wheel of the
// lab's own. The sessions run on native threads without the interpreter's
// lock; the calling thread takes it back about every millisecond, for
// Ctrl-C, other threads and the progress callback.
#include "common/py/boundary.hpp"
#include "common/py/call.hpp"
#include "common/py/method.hpp"
#include "common/py/module_state.hpp"
#include "common/py/number.hpp"
#include "common/py/process_module.hpp"
#include "common/py/sequence.hpp"
#include "lab/session_play.hpp"
#include "lab/worker_pool.hpp"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace vantor::lab {
namespace {

// Workers take sessions in runs of this size, so the shared task counter is touched once per run
// and not once per session. Progress on the wheel moves in the same steps.
constexpr std::size_t sessions_per_task = 64;
constexpr auto tick = std::chrono::milliseconds(1);
constexpr auto progress_every = std::chrono::milliseconds(100);

// The error is set first, because throw_error carries no message of its own: the interpreter's
// error indicator holds it.
[[noreturn]] void raise(PyObject* type, const std::string& message) {
    PyErr_SetString(type, message.c_str());
    py::throw_error();
}

// The handle is borrowed from the dict and stays good only while the dict keeps that value. A
// missing key becomes a KeyError that names it.
py::handle item(py::handle dict, const char* key) {
    PyObject* value = PyDict_GetItemString(dict.ptr(), key);
    if (value == nullptr) {
        raise(PyExc_KeyError, std::string("the settings have no ") + key);
    }
    return value;
}

// The call's positional arguments, from `least` to `most` of them.
std::vector<py::handle> positional(PyObject* args, Py_ssize_t least, Py_ssize_t most,
                                   const char* name) {
    const Py_ssize_t count = PyTuple_GET_SIZE(args);
    if (count < least || count > most) {
        raise(PyExc_TypeError, std::string(name) + "() takes " + std::to_string(least) + " to " +
                                   std::to_string(most) + " arguments");
    }
    // Borrowed too: the argument tuple keeps the values alive until the call returns.
    std::vector<py::handle> values;
    for (Py_ssize_t i = 0; i < count; ++i) {
        values.emplace_back(PyTuple_GET_ITEM(args, i));
    }
    return values;
}

// An argument left out reads as None, so leaving out the progress callback and passing None come
// to the same.
py::handle optional(const std::vector<py::handle>& values, std::size_t at) {
    return at < values.size() ? values[at] : py::handle(Py_None);
}

// Copies the text, since the UTF-8 buffer belongs to the str object. A value that is no str fails
// here with the interpreter's own TypeError.
std::string as_text(py::handle value) {
    const char* text = PyUnicode_AsUTF8(value.ptr());
    if (text == nullptr) {
        py::throw_error();
    }
    return text;
}

template <class Each>
void for_each_item(py::handle sequence, Each&& each) {
    // An empty object from next ends the loop, while an error in the iteration throws from it.
    // Each value is owned for its own turn only, so `each` must copy what it keeps.
    py::object iterator = py::iterate(sequence);
    while (py::object value = py::next(iterator)) {
        each(value);
    }
}

// Turns the dict into plain C++ values while the interpreter's lock is held, so that the workers
// can read the settings without it. The checks stop at the first bad entry.
settings read_settings(py::handle given) {
    if (!PyDict_Check(given.ptr())) {
        raise(PyExc_TypeError, "the settings are a dict");
    }
    settings s{};
    s.base_unit = as_double(item(given, "base_unit"));
    s.balance = as_double(item(given, "balance"));
    s.goal = as_double(item(given, "goal"));
    s.loss_limit = as_double(item(given, "loss_limit"));
    // Checked before any comparison: a NaN base unit would pass the `<= 0` test below, as every
    // ordered comparison with NaN is false.
    for (double amount : {s.base_unit, s.balance, s.goal, s.loss_limit}) {
        if (!std::isfinite(amount)) {
            raise(PyExc_ValueError, "amounts must be finite");
        }
    }
    if (s.base_unit <= 0) {
        raise(PyExc_ValueError, "the base unit must be positive");
    }
    const std::string mode = as_text(item(given, "mode"));
    if (mode == "ftw") {
        s.mode = core::hilo_mode::ftw;
    } else if (mode == "fixed-high") {
        s.mode = core::hilo_mode::fixed_high;
    } else if (mode == "fixed-low") {
        s.mode = core::hilo_mode::fixed_low;
    } else {
        raise(PyExc_ValueError, "mode is ftw, fixed-high or fixed-low, not " + mode);
    }
    const std::string plan = as_text(item(given, "plan"));
    if (plan != "old-way" && plan != "doubles") {
        raise(PyExc_ValueError, "plan is old-way or doubles, not " + plan);
    }
    // The text is one of the two names by now, so whatever is not old-way is doubles.
    s.plan = plan == "old-way" ? chip_plan::old_way : chip_plan::doubles;
    for_each_item(item(given, "chips"), [&](py::handle chip) {
        const long long cents = py::as_long_long(chip);
        if (cents <= 0) {
            raise(PyExc_ValueError, "chips are positive numbers of cents");
        }
        s.chips.push_back(cents);
    });
    if (s.chips.empty()) {
        raise(PyExc_ValueError, "the table has no chips");
    }
    // Largest chip first, whatever order the caller gave: 100, 500, 25 becomes 500, 100, 25.
    std::ranges::stable_sort(s.chips, std::greater{});
    std::size_t kinds = 0;
    // One limit too many is refused before it would be written past the end of the fixed array.
    // Too few show only after the loop, where the count must match the array's size.
    for_each_item(item(given, "limits"), [&](py::handle limit) {
        if (kinds == s.limits.size()) {
            raise(PyExc_ValueError, "the table has seven limits");
        }
        s.limits[kinds++] = as_double(limit);
    });
    if (kinds != s.limits.size()) {
        raise(PyExc_ValueError, "the table has seven limits");
    }
    // The host pauses longer before each double on this casino.
    s.double_pause = as_text(item(given, "casino")) == "Stake_us" ? 0.5 : 0.2;
    return s;
}

// `wait()` with the interpreter lock released. Not a destructor's work: the
// interpreter may end this thread as it takes the lock back, at its exit, and
// that unwinding passes through here.
template <class Wait>
bool without_lock(Wait&& wait) {
    // From here until the lock is restored `wait` must not touch a Python object or call the
    // interpreter.
    PyThreadState* saved = PyEval_SaveThread();
    bool result = false;
    try {
        result = wait();
    } catch (...) {
        // The lock comes back before the exception goes on, because the callers' unwinding drops
        // Python references.
        PyEval_RestoreThread(saved);
        throw;
    }
    PyEval_RestoreThread(saved);
    return result;
}

// Waits for the pool with the lock released, taking it back every tick for
// the interpreter's openings and, now and then, the progress callback with
// (done, total).
void wait_for(worker_pool& pool, py::handle progress, const std::atomic<long long>& done,
              long long total) {
    // Due at once, so even a short run reports after its first wait; later reports are at least
    // 100 ms apart. A report is made only when due, so the last one may show less than the total.
    auto next_report = std::chrono::steady_clock::now();
    for (;;) {
        // The end is noted but acted on at the bottom of the loop, so the last round still gives
        // the interpreter its opening.
        const bool ended = without_lock([&] { return pool.wait_for(tick); });
        py::state().opening();
        if (progress.ptr() != Py_None && std::chrono::steady_clock::now() >= next_report) {
            next_report = std::chrono::steady_clock::now() + progress_every;
            py::object count = py::from_long(done.load());
            py::object of = py::from_long(total);
            py::call(progress, count, of);
        }
        if (ended) {
            break;
        }
    }
    // Failures of the sessions are turned into Python errors here, on the calling thread, which
    // holds the lock again. A std::range_error, such as double_numbers throws when the stake level
    // passes 2**53, becomes an OverflowError; other exception types pass through unchanged.
    try {
        pool.finish();
    } catch (const std::invalid_argument& failure) {
        raise(PyExc_ValueError, failure.what());
    } catch (const std::range_error& failure) {
        raise(PyExc_OverflowError, failure.what());
    }
}

// An unfinished session has no stop reason, so `finished` is asked before `stopped` is read.
const char* stop_name(const session_record& r) {
    if (!r.finished) {
        return "end of record";
    }
    switch (r.stopped) {
    case core::stop::goal:
        return "goal";
    case core::stop::loss_limit:
        return "loss limit";
    case core::stop::table_limit:
        return "table limit";
    case core::stop::not_placed:
        break;
    }
    return "not placed";
}

// The dict takes its own reference to the value, which lets session_dict pass temporaries.
void set(py::handle dict, const char* key, py::handle value) {
    py::check(PyDict_SetItemString(dict.ptr(), key, value.ptr()));
}

// Outcome and strategy balance are None for a session that the record's end cut off; the other
// entries are filled either way.
py::object session_dict(const session_record& r) {
    py::object d = py::object::steal(PyDict_New());
    set(d, "first_spin", py::from_long(r.first_spin));
    set(d, "spins", py::from_long(r.spins));
    set(d, "stakes", py::from_long(r.stakes));
    set(d, "stopped_by", py::str_from(stop_name(r)));
    set(d, "outcome", r.finished ? py::str_from(core::outcome_name(r.outcome)) : py::none());
    set(d, "strategy_balance", r.finished ? py::from_double(r.strategy_balance) : py::none());
    set(d, "start_cents", py::from_long(r.start_cents));
    set(d, "end_cents", py::from_long(r.end_cents));
    set(d, "largest_stake", py::from_long(r.largest_stake));
    set(d, "deepest_step", py::from_long(r.deepest_step));
    set(d, "lost_ladders", py::from_long(r.lost_ladders));
    py::object at = py::new_list();
    for (long long spin : r.lost_ladders_at) {
        py::append(at, py::from_long(spin));
    }
    set(d, "lost_ladders_at", at);
    set(d, "longest_lost_run", py::from_long(r.longest_lost_run));
    set(d, "unforeseen_stakes", py::from_long(r.unforeseen_stakes));
    set(d, "next_level", py::from_long(r.next_level));
    set(d, "next_step", py::from_long(r.next_step));
    set(d, "drawdown", py::from_long(r.drawdown));
    return d;
}

// Holds an object's buffer for as long as the view lives, so the worker can read the bytes without
// the interpreter's lock. Making and destroying the view do need the lock.
class byte_view {
public:
    explicit byte_view(py::handle source) {
        // When the object offers no plain contiguous buffer this throws, and the destructor does
        // not run, so nothing is released that was not acquired.
        py::check(PyObject_GetBuffer(source.ptr(), &view_, PyBUF_SIMPLE));
    }
    // A copy would release the same buffer a second time.
    byte_view(const byte_view&) = delete;
    byte_view& operator=(const byte_view&) = delete;
    ~byte_view() { PyBuffer_Release(&view_); }

    const std::uint8_t* data() const { return static_cast<const std::uint8_t*>(view_.buf); }
    std::size_t size() const { return static_cast<std::size_t>(view_.len); }

private:
    Py_buffer view_{};
};

// play_record(results, settings, progress=None): the sessions one after
// another on the record's results (bytes, each 0..36; the first 13 on the
// table's screen), as a list of dicts, until the results end.
PyObject* play_record(PyObject*, PyObject* args) {
    return py::guarded([&] {
        const std::vector<py::handle> given_args = positional(args, 2, 3, "play_record");
        const py::handle results = given_args[0];
        const py::handle given = given_args[1];
        const py::handle progress = optional(given_args, 2);
        const settings s = read_settings(given);
        const byte_view record(results);
        // Checked once for the whole record, before the worker starts. An empty record passes here
        // and is refused by the length test below.
        if (std::any_of(record.data(), record.data() + record.size(),
                        [](std::uint8_t r) { return r > 36; })) {
            raise(PyExc_ValueError, "results are 0 to 36");
        }
        // The table's constructor takes 13 results for its screen before the first spin, so 14 is
        // the shortest record that plays one.
        if (record.size() <= static_cast<std::size_t>(screen_results)) {
            raise(PyExc_ValueError, "the record needs more than 13 results");
        }
        // Declared before the pool, as is the counter, so both outlive it when an exception
        // unwinds this function. The worker alone fills the vector, and this thread reads it only
        // after wait_for has returned.
        std::vector<session_record> sessions;
        std::atomic<long long> spins_done = 0;
        // One worker, because the sessions depend on each other: all share one table, and each
        // begins at the spin where the one before it stopped.
        worker_pool pool(1, [&](const std::atomic<bool>& stop) {
            record_results source(record.data(), record.size(), stop);
            session_watch watch;
            record_table table(source, watch);
            for (;;) {
                session_record r = play_session(table, watch, s);
                // The table counts over all its sessions, so this is the progress through the
                // whole record.
                spins_done = table.spins_played();
                const bool ended = !r.finished;
                // A session without spins is left out, so a record that ends exactly with a
                // session adds no empty entry.
                if (r.spins > 0) {
                    sessions.push_back(std::move(r));
                }
                if (ended) {
                    return;
                }
            }
        });
        // The screen's results are not spins: a record of 1013 results has a total of 1000.
        wait_for(pool, progress, spins_done,
                 static_cast<long long>(record.size()) - screen_results);
        py::object list = py::new_list();
        for (const session_record& r : sessions) {
            py::append(list, session_dict(r));
        }
        return list;
    });
}

// What play_wheel gives for each session of a setting.
struct wheel_sessions {
    // Index i is the same session in all five vectors.
    std::vector<std::uint8_t> stops;     // goal, loss limit, table limit, not placed, unfinished
    std::vector<std::uint8_t> outcomes;  // won, lost, tied, table limit; 4 when unfinished
    std::vector<long long> nets;         // cents
    std::vector<long long> spins;
    std::vector<long long> drawdowns;  // cents
};

// The values' raw memory, copied in the machine's own byte order: 100 sessions give 100 bytes of
// stops and, with eight-byte integers, 800 bytes of nets.
template <class Value>
py::object bytes_of(const std::vector<Value>& values) {
    return py::object::steal(
        PyBytes_FromStringAndSize(reinterpret_cast<const char*>(values.data()),
                                  static_cast<Py_ssize_t>(values.size() * sizeof(Value))));
}

// play_wheel(settings_list, sessions, seed, max_spins, threads, progress=None):
// for each setting, `sessions` sessions, each at a fresh table on its own
// stream of the seeded wheel (the same streams for every setting), ended as
// unfinished after max_spins spins. Per setting a tuple of bytes: stops and
// outcomes (one byte each), nets and drawdowns in cents and spins (int64).
PyObject* play_wheel(PyObject*, PyObject* args) {
    return py::guarded([&] {
        const std::vector<py::handle> given_args = positional(args, 5, 6, "play_wheel");
        const py::handle listed = given_args[0];
        const long long sessions = py::as_long_long(given_args[1]);
        const unsigned long long seed = py::as_low_bits(given_args[2]);
        const long long max_spins = py::as_long_long(given_args[3]);
        const long long threads = py::as_long_long(given_args[4]);
        const py::handle progress = optional(given_args, 5);
        // Must come before the casts to unsigned types below, where a negative count would turn
        // into a huge one.
        if (sessions <= 0 || max_spins <= 0 || threads <= 0) {
            raise(PyExc_ValueError, "sessions, max_spins and threads must be positive");
        }
        std::vector<settings> all;
        // Every setting is read and checked before a thread starts, so a bad one late in the list
        // costs no play.
        for_each_item(listed, [&](py::handle given) { all.push_back(read_settings(given)); });
        const auto count = static_cast<std::size_t>(sessions);
        std::vector<wheel_sessions> out(all.size());
        // Full size before the workers start: each session then writes only its own elements, and
        // no vector moves, so the workers need no lock among themselves.
        for (wheel_sessions& w : out) {
            w.stops.resize(count);
            w.outcomes.resize(count);
            w.nets.resize(count);
            w.spins.resize(count);
            w.drawdowns.resize(count);
        }
        // Rounded up, so that a last short run gets its task: 100 sessions make (100 + 63) / 64 =
        // 2 chunks, and three settings make 6 tasks.
        const std::size_t chunks = (count + sessions_per_task - 1) / sessions_per_task;
        const std::size_t tasks = chunks * all.size();
        std::atomic<std::size_t> next_task = 0;
        std::atomic<long long> done = 0;
        // No more workers than tasks: 8 threads for 6 tasks give 6. An empty settings list gives
        // 0, raised to 1 below; that worker finds no task and the result is an empty list.
        const unsigned workers =
            static_cast<unsigned>(std::min<std::size_t>(static_cast<std::size_t>(threads), tasks));
        worker_pool pool(std::max(workers, 1U), [&](const std::atomic<bool>& stop) {
            session_watch watch;
            // The atomic counter hands each task to one worker. A stop is seen here between tasks,
            // and the source gets the same flag for use within a session.
            for (std::size_t t = next_task++; t < tasks && !stop; t = next_task++) {
                // Tasks run through one setting's chunks before the next setting's. With 100
                // sessions and 2 chunks, task 3 is setting 1, chunk 1: sessions 64 to 99, the end
                // cut from 128 by the min.
                const settings& s = all[t / chunks];
                wheel_sessions& w = out[t / chunks];
                const std::size_t first = (t % chunks) * sessions_per_task;
                const std::size_t last = std::min(count, first + sessions_per_task);
                for (std::size_t i = first; i < last; ++i) {
                    // The stream depends on the seed and the session's index, not on the worker or
                    // the setting, so the thread count does not change the results and settings
                    // can be compared session by session.
                    wheel_results source(seed, i, max_spins, stop);
                    wheel_table table(source, watch);
                    const session_record r = play_session(table, watch, s);
                    // The enumerators' own values become the bytes the caller reads, so
                    // renumbering core::stop or core::outcome changes the output.
                    w.stops[i] =
                        static_cast<std::uint8_t>(r.finished ? static_cast<int>(r.stopped) : 4);
                    w.outcomes[i] =
                        static_cast<std::uint8_t>(r.finished ? static_cast<int>(r.outcome) : 4);
                    w.nets[i] = r.end_cents - r.start_cents;
                    w.spins[i] = r.spins;
                    w.drawdowns[i] = r.drawdown;
                }
                done += static_cast<long long>(last - first);
            }
        });
        wait_for(pool, progress, done, static_cast<long long>(tasks > 0 ? count * all.size() : 0));
        py::object list = py::new_list();
        for (const wheel_sessions& w : out) {
            py::object entry = py::object::steal(PyTuple_New(5));
            int slot = 0;
            // The tuple's order is stops, outcomes, nets, spins, drawdowns. Each part is a copy
            // out of the braced list, and PyTuple_SET_ITEM takes over its reference, hence the
            // release.
            for (py::object part : {bytes_of(w.stops), bytes_of(w.outcomes), bytes_of(w.nets),
                                    bytes_of(w.spins), bytes_of(w.drawdowns)}) {
                PyTuple_SET_ITEM(entry.get(), slot++, part.release());
            }
            py::append(list, entry);
        }
        return list;
    });
}

// Must live as long as the module's functions, which keep pointers to these entries. The signature
// line before the `--` is what the interpreter shows as the function's text signature.
PyMethodDef functions[] = {
    {"play_record", play_record, METH_VARARGS,
     "play_record(results, settings, progress=None)\n--\n\n"
     "The strategy's sessions one after another on a record's results."},
    {"play_wheel", play_wheel, METH_VARARGS,
     "play_wheel(settings_list, sessions, seed, max_spins, threads, progress=None)\n--\n\n"
     "Sessions on the lab's seeded wheel, for each setting."},
    {nullptr, nullptr, 0, nullptr},
};

// Has static storage because module_slots takes it as a template argument by reference. The
// message is raised when a second module object is to be initialised while the first one's state
// lives.
py::process_module<py::module_state> lab_module(
    "Module 'Vantor_lab' has already been imported. Re-initialisation is not supported.");

// Added by the exec slot, as the other modules do theirs.
void initialise(py::handle module) { py::check(PyModule_AddFunctions(module.ptr(), functions)); }

// The size of 0 asks the interpreter for no state block, as lab_module keeps the state, and the
// method table is empty because initialise adds the functions.
PyModuleDef definition = {
    PyModuleDef_HEAD_INIT,
    "Vantor_lab",
    "The live strategy's own odds: its sessions played natively at the demo's table.",
    0,
    nullptr,
    py::module_slots<lab_module, initialise>::table,
    nullptr,
    nullptr,
    nullptr,
};

}  // namespace
}  // namespace vantor::lab

// Returns the definition, not a module: the interpreter then runs the create and exec slots
// itself. The name after PyInit_ must match the module's for the import to find it.
PyMODINIT_FUNC PyInit_Vantor_lab() { return PyModuleDef_Init(&vantor::lab::definition); }
