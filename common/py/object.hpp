// Owning and non-owning references to Python objects.
//
// A failed C API call leaves its exception set and we throw `error_already_set`;
// the exported function's boundary (see boundary.hpp) turns that back into a
// NULL return, so the exception reaches the caller exactly as it was raised.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <utility>

namespace py {

struct error_already_set {};

// Whether this thread holds the interpreter. It does wherever our code runs,
// except on one way out: once the interpreter is finalizing, CPython ends a
// thread that asks for the lock back (PyThread_exit_thread). On Linux that is
// pthread_exit, which unwinds the thread's frames, ours included, with no
// thread state; cleanup that needs the interpreter is then skipped, the
// process being on its way out. On Windows the thread ends through
// _endthreadex, which unwinds nothing: no cleanup of ours runs at all.
inline bool holds_interpreter() { return _PyThreadState_UncheckedGet() != nullptr; }

[[noreturn]] inline void throw_error() { throw error_already_set{}; }

// Checks a C API status code: -1 means the call raised.
inline int check(int status) {
    if (status < 0) {
        throw_error();
    }
    return status;
}

// A borrowed pointer: never owns, never counts.
class handle {
public:
    handle() = default;
    handle(PyObject* ptr) : ptr_(ptr) {}  // NOLINT(google-explicit-constructor): borrowing is free

    PyObject* ptr() const { return ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }

private:
    PyObject* ptr_ = nullptr;
};

// An owned strong reference.
class object {
public:
    object() = default;

    // Takes over a new reference; NULL means the call that produced it raised.
    static object steal(PyObject* ptr) {
        if (ptr == nullptr) {
            throw_error();
        }
        return object(ptr);
    }
    // Takes a new reference to a borrowed pointer, which must not be NULL.
    static object borrow(handle borrowed) {
        Py_INCREF(borrowed.ptr());
        return object(borrowed.ptr());
    }

    object(const object& other) : ptr_(other.ptr_) { Py_XINCREF(ptr_); }
    object(object&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
    object& operator=(object other) noexcept {
        std::swap(ptr_, other.ptr_);
        return *this;
    }
    ~object() {
        if (ptr_ != nullptr && holds_interpreter()) {
            Py_DECREF(ptr_);
        }
    }

    PyObject* get() const { return ptr_; }
    operator handle() const { return handle(ptr_); }  // NOLINT(google-explicit-constructor)
    explicit operator bool() const { return ptr_ != nullptr; }

    // Hands the reference to the caller (for returning to the interpreter).
    PyObject* release() { return std::exchange(ptr_, nullptr); }

private:
    explicit object(PyObject* ptr) : ptr_(ptr) {}

    PyObject* ptr_ = nullptr;
};

inline object none() { return object::borrow(Py_None); }
inline object boolean(bool value) { return object::borrow(value ? Py_True : Py_False); }

}  // namespace py
