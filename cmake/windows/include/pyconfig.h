/* The configuration of the CPython 3.12 headers for an extension module that
   mingw-w64 builds for python.org's 64-bit Windows interpreter (python312.dll).

   The values are those of CPython 3.12's PC/pyconfig.h, the file that the
   interpreter's Windows build uses, taken where they hold without _MSC_VER
   and as far as the public headers read them. That file defines MS_WIN64
   and the 64-bit sizes only for MSVC; gcc gets them here from _WIN64, as
   otherwise the headers would describe a 32-bit interpreter.

   The cross build puts this folder ahead of the interpreter's own headers,
   whose pyconfig.h describes the build machine. */
#ifndef Py_CONFIG_H
#define Py_CONFIG_H

#if !defined(__MINGW64__) || !defined(_WIN64)
#error "This pyconfig.h is for 64-bit Windows with mingw-w64."
#endif

#include <stdio.h>

/* The platform. */
#define MS_WIN32
#define MS_WIN64
#define MS_WINDOWS
#define NT_THREADS
#define WITH_THREAD
#define PLATFORM "win32"
#define COMPILER "[gcc]"

/* The interpreter is python312.dll; its API is imported from there. */
#define Py_ENABLE_SHARED 1
#define MS_COREDLL
#define HAVE_DECLSPEC_DLL
#define HAVE_DYNAMIC_LOADING

/* Sizes of 64-bit Windows: long stays 32 bits wide. */
#define SIZEOF_SHORT 2
#define SIZEOF_INT 4
#define SIZEOF_LONG 4
#define SIZEOF_LONG_LONG 8
#define SIZEOF_FLOAT 4
#define SIZEOF_DOUBLE 8
#define SIZEOF_VOID_P 8
#define SIZEOF_SIZE_T 8
#define SIZEOF_TIME_T 8
#define SIZEOF_OFF_T 4
#define SIZEOF_FPOS_T 8
#define SIZEOF_HKEY 8
#define SIZEOF_WCHAR_T 2
#define SIZEOF__BOOL 1
/* The interpreter's pid_t is an int. mingw-w64's is wider, which matters to
   no function that these modules call. */
#define SIZEOF_PID_T SIZEOF_INT
#define LONG_BIT 32
#define WORD_BIT 32
#define HAVE_LARGEFILE_SUPPORT
#define DOUBLE_IS_LITTLE_ENDIAN_IEEE754 1

/* mingw-w64 declares ssize_t, as wide as size_t: it becomes Py_ssize_t. */
#define HAVE_SSIZE_T 1

#define HAVE_ERRNO_H 1
#define HAVE_FCNTL_H 1
#define HAVE_SIGNAL_H 1
#define HAVE_STDDEF_H 1
#define HAVE_SYS_STAT_H 1
#define HAVE_SYS_TYPES_H 1
#define HAVE_WCHAR_H 1

#define WITH_DOC_STRINGS 1
#define WITH_PYMALLOC 1

/* The values above are the compiler's too. */
static_assert(sizeof(long) == SIZEOF_LONG, "long is 32 bits wide on Windows");
static_assert(sizeof(void*) == SIZEOF_VOID_P, "a 64-bit target");
static_assert(sizeof(size_t) == SIZEOF_SIZE_T, "a 64-bit target");
static_assert(sizeof(wchar_t) == SIZEOF_WCHAR_T, "the wchar_t of Windows");
static_assert(sizeof(time_t) == SIZEOF_TIME_T, "a 64-bit time_t");

#endif /* Py_CONFIG_H */
