/* An embedding host's view of both modules: the interpreter is started,
 * used and finalized twice in one process. In each life the modules import
 * afresh and work, and a second interpreter is refused while the first
 * lives. Arguments: the folder of the built modules, the folder of the
 * stand-in host modules, and a folder without a page, in which the installer
 * finds nothing to edit. Exits 0 when every check passed. */
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <stdio.h>
#include <string.h>

static int failures = 0;

static void fail(int life, const char* what) {
    fprintf(stderr, "life %d: %s\n", life, what);
    if (PyErr_Occurred()) {
        PyErr_Print();
    }
    ++failures;
}

/* Vantor.<name>(*args) == expected, with the arguments built by Py_BuildValue. */
static void expect_call(int life, PyObject* module, const char* name, PyObject* args,
                        const char* expected) {
    PyObject* function = PyObject_GetAttrString(module, name);
    PyObject* result =
        function != NULL && args != NULL ? PyObject_Call(function, args, NULL) : NULL;
    const char* text = result != NULL && PyUnicode_Check(result) ? PyUnicode_AsUTF8(result) : NULL;
    if (text == NULL || strcmp(text, expected) != 0) {
        fail(life, name);
    }
    Py_XDECREF(result);
    Py_XDECREF(function);
    Py_XDECREF(args);
}

/* The strategy's namespace holds this life's `random`, and its operations run. */
static void use_strategy(int life) {
    PyObject* vantor = PyImport_ImportModule("Vantor");
    PyObject* random = PyImport_ImportModule("random");
    if (vantor == NULL || random == NULL) {
        fail(life, "import Vantor");
    } else {
        PyObject* bound = PyObject_GetAttrString(vantor, "random");
        if (bound != random) {
            fail(life, "Vantor.random is not this interpreter's random");
        }
        Py_XDECREF(bound);
        /* A goal of 0 succeeds before any draw; a form's mode is read. */
        expect_call(life, vantor, "Vantor_Simulator", Py_BuildValue("(iiii)", 1, 100, 0, 100),
                    "yes");
        expect_call(life, vantor, "process_data",
                    Py_BuildValue("({ss})", "vantor_mode", "fixed-high"), "fixed-high");
        /* Seeded, a run draws from this life's generator. */
        PyObject* seeded = PyObject_CallMethod(random, "seed", "i", 7);
        Py_XDECREF(seeded);
        expect_call(life, vantor, "Vantor_Simulator", Py_BuildValue("(iiii)", 1, 1000, 20, 1000),
                    "yes");
    }
    Py_XDECREF(random);
    Py_XDECREF(vantor);
}

/* The installer's namespace holds this life's `os` and the folder it installed into. */
static void use_installer(int life, const char* empty_folder) {
    PyObject* folder = PyUnicode_FromString(empty_folder);
    if (folder == NULL || PySys_SetObject("_MEIPASS", folder) < 0) {
        fail(life, "sys._MEIPASS");
    }
    Py_XDECREF(folder);
    PyObject* installer = PyImport_ImportModule("Add_strategy_Vantor");
    if (installer == NULL) {
        fail(life, "import Add_strategy_Vantor");
        return;
    }
    PyObject* os = PyImport_ImportModule("os");
    PyObject* bound = PyObject_GetAttrString(installer, "os");
    if (os == NULL || bound != os) {
        fail(life, "Add_strategy_Vantor.os is not this interpreter's os");
    }
    PyObject* base_path = PyObject_GetAttrString(installer, "base_path");
    if (base_path == NULL || !PyUnicode_Check(base_path) ||
        PyUnicode_CompareWithASCIIString(base_path, empty_folder) != 0) {
        fail(life, "Add_strategy_Vantor.base_path");
    }
    PyErr_Clear();
    Py_XDECREF(base_path);
    Py_XDECREF(bound);
    Py_XDECREF(os);
    Py_DECREF(installer);
}

/* The folders of the built modules and of the stand-in host modules. */
static char** search_folders;

/* sys.path[:0] = search_folders, in the interpreter of the calling thread. */
static void import_from_search_folders(int life) {
    PyObject* path = PySys_GetObject("path");
    for (int i = 1; i >= 0; --i) {
        PyObject* folder = PyUnicode_DecodeFSDefault(search_folders[i]);
        if (path == NULL || folder == NULL || PyList_Insert(path, 0, folder) < 0) {
            fail(life, "sys.path");
        }
        Py_XDECREF(folder);
    }
}

/* A second interpreter of either kind is refused with ImportError while the
 * main interpreter holds both modules. */
static void second_interpreter_refused(int life, int isolated) {
    PyThreadState* main_state = PyThreadState_Get();
    PyThreadState* sub_state = NULL;
    PyInterpreterConfig config = {
        .use_main_obmalloc = !isolated,
        .allow_fork = 0,
        .allow_exec = 0,
        .allow_threads = 1,
        .allow_daemon_threads = 0,
        .check_multi_interp_extensions = isolated,
        .gil = isolated ? PyInterpreterConfig_OWN_GIL : PyInterpreterConfig_SHARED_GIL,
    };
    PyStatus status = Py_NewInterpreterFromConfig(&sub_state, &config);
    if (PyStatus_Exception(status) || sub_state == NULL) {
        PyThreadState_Swap(main_state);
        fail(life, "Py_NewInterpreterFromConfig");
        return;
    }
    import_from_search_folders(life);
    static const char* const modules[] = {"Vantor", "Add_strategy_Vantor"};
    for (size_t i = 0; i < sizeof modules / sizeof modules[0]; ++i) {
        PyObject* module = PyImport_ImportModule(modules[i]);
        PyObject* message = NULL;
        if (module == NULL && PyErr_ExceptionMatches(PyExc_ImportError)) {
            PyObject* error = PyErr_GetRaisedException();
            message = PyObject_Str(error);
            Py_DECREF(error);
        }
        const char* text = message != NULL ? PyUnicode_AsUTF8(message) : NULL;
        if (text == NULL || strcmp(text,
                                   "Interpreter change detected - this module can only "
                                   "be loaded into one interpreter per process.") != 0) {
            fail(life, isolated ? "isolated subinterpreter not refused"
                                : "legacy subinterpreter not refused");
        }
        PyErr_Clear();
        Py_XDECREF(message);
        Py_XDECREF(module);
    }
    Py_EndInterpreter(sub_state);
    PyThreadState_Swap(main_state);
}

/* CPython 3.12's own _datetime cannot be initialised in a second life of the
 * interpreter: it corrupts the heap on its own, with no module of ours
 * loaded. The first life imports the pure-Python datetime, so that the
 * second can load the accelerator for its first time. */
static void without_datetime_accelerator(void) {
    PyObject* modules = PyImport_GetModuleDict();
    if (PyDict_SetItemString(modules, "_datetime", Py_None) < 0) {
        fail(1, "sys.modules['_datetime'] = None");
    }
}

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: %s MODULE_FOLDER HOST_MODULE_FOLDER EMPTY_FOLDER\n", argv[0]);
        return 2;
    }
    search_folders = argv + 1;
    for (int life = 1; life <= 2; ++life) {
        Py_Initialize();
        import_from_search_folders(life);
        if (life == 1) {
            without_datetime_accelerator();
        }
        use_strategy(life);
        use_installer(life, argv[3]);
        second_interpreter_refused(life, 1);
        second_interpreter_refused(life, 0);
        if (Py_FinalizeEx() < 0) {
            fail(life, "Py_FinalizeEx");
        }
    }
    if (failures == 0) {
        puts("both lives passed");
    }
    return failures == 0 ? 0 : 1;
}
