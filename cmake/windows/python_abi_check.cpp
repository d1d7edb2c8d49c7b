// Compiled in the Windows build only, so that it fails when the CPython
// headers, with our pyconfig.h, lay out objects otherwise than
// python312.dll does: its Py_ssize_t is 64 bits wide and its long 32.
#include <Python.h>

static_assert(sizeof(Py_ssize_t) == 8, "Py_ssize_t of 64-bit Windows");
static_assert(sizeof(long) == 4, "long of Windows");
