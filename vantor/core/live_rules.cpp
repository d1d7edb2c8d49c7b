/*
 * Turns a session outcome into fixed text; table_limit and any value outside the enum share the
 * final return.
 */
#include "vantor/core/live_rules.hpp"

namespace vantor::core {

const char* outcome_name(session_outcome named) {
    switch (named) {
    case session_outcome::won:
        return "Won";
    case session_outcome::lost:
        return "Lost";
    case session_outcome::tied:
        return "Tied";
    case session_outcome::table_limit:
        break;
    }
    return "Table Limit";
}

}  // namespace vantor::core
