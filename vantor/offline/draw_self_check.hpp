// Whether this interpreter's randint(0, 36) draws as the native draws do, on
// a private generator: checked before the first native draw of the
// interpreter, and again by later calls until a check gives its verdict. A
// `random` that differs in a way the identity checks cannot see (a 3.12
// release of its own, say) then costs speed, never exactness.
#pragma once

#include "vantor/offline/shared_generator.hpp"

#include <optional>

namespace vantor::offline {

enum class draw_verdict { unknown, checking, same, different };

// The verdict once known; false while the check runs, for a call made from
// inside it.
std::optional<bool> native_draws_verdict(draw_verdict verdict);

// Runs the check on a new instance of the found generator's class and keeps
// its verdict. Runs Python code. A check that raises leaves the verdict to a
// later check: an Exception (MemoryError, say) is cleared and this call draws
// through randint; anything else (KeyboardInterrupt, say) propagates.
// Where they are, it also finds whether the generator's state can be copied
// in its memory (shared_generator::state_lies_in_memory).
bool check_native_draws(const shared_generator& found, draw_verdict& verdict,
                        bool& state_in_memory);

}  // namespace vantor::offline
