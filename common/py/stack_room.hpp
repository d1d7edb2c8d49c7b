// Room on the C stack for one more call into us. Each call of ours that runs
// Python code which calls us again takes C stack that the interpreter's own
// recursion limit does not count: a host thread's stack (512 KiB to 2 MiB)
// would overflow long before that limit. Near its end the call raises
// RecursionError, as plain Python code does at its limit.
#pragma once

#include "common/py/object.hpp"

#include <cstdint>

#if defined(_WIN32)
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace py {
namespace detail {

// Left for the call that is refused, the interpreter's frames between two
// calls of ours and raising the error; well above a call's own use of it.
inline constexpr std::uintptr_t stack_reserve = 128 * 1024;

// The lowest address of this thread's stack, or 0 where it cannot be told.
inline std::uintptr_t stack_floor() {
#if defined(_WIN32)
    ULONG_PTR low = 0;
    ULONG_PTR high = 0;
    GetCurrentThreadStackLimits(&low, &high);
    return low;
#else
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) {
        return 0;
    }
    void* lowest = nullptr;
    std::size_t size = 0;
    const int status = pthread_attr_getstack(&attributes, &lowest, &size);
    pthread_attr_destroy(&attributes);
    return status == 0 ? reinterpret_cast<std::uintptr_t>(lowest) : 0;
#endif
}

inline std::uintptr_t current_frame() {
#if defined(_MSC_VER)
    return reinterpret_cast<std::uintptr_t>(_AddressOfReturnAddress());
#else
    return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
#endif
}

}  // namespace detail

// Raises RecursionError when this thread's stack is nearly used up.
inline void check_stack_room() {
    // Found once per thread: stacks do not move.
    thread_local const std::uintptr_t lowest_allowed =
        detail::stack_floor() + detail::stack_reserve;
    if (detail::current_frame() < lowest_allowed) {
        PyErr_SetString(PyExc_RecursionError, "maximum recursion depth exceeded");
        throw_error();
    }
}

}  // namespace py
