// What the installer puts into the host's settings page and script, and the
// host's lines it puts each text after.
#pragma once

namespace add_strategy {

// The "Vantor" entry of the strategy list.
extern const char code1[];
// The mode selector's container; opens a div that the host's line after the
// anchor closes.
extern const char code2[];
// The start-up call of the Vantor toggler.
extern const char code3[];
// The Vantor toggler; the three lines after its anchor close what it opens.
extern const char code4[];

extern const char strategy_entry_anchor[];
extern const char number_input_anchor[];
extern const char toggle_call_anchor[];
extern const char branch_reset_anchor[];

}  // namespace add_strategy
