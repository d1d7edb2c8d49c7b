// Byte for byte, trailing blanks included: a later run of the installer
// recognises an earlier insertion by its exact text.
#include "add_strategy/texts.hpp"

namespace add_strategy {

// The leading newline ends the anchor's line, whose own line end the insertion strips.
const char code1[] =
    "\n"
    "                                            <option value=\"Vantor\">Vantor</option>\n";

// Both ids are looked up by the toggler in code4. The empty first option is a placeholder, which
// does not satisfy `required` once the toggler sets that.
const char code2[] =
    "\n"
    "                                    <div id=\"vantor_mode_container\" class=\"hidden\">\n"
    "                                        <select id=\"vantor_mode\" name=\"vantor_mode\">\n"
    "                                            <option value=\"\" disabled selected>Select an option:</option>\n"
    "                                            <option value=\"ftw\">F.T.W</option>\n"
    "                                            <option value=\"fixed-high\">High</option>\n"
    "                                            <option value=\"fixed-low\">Low</option>\n"
    "                                        </select>       \n";

const char code3[] = "\ntoggleVantorOptions();\n";

// Ends with the else branch, the listener and the function still open, in that order from the
// inside. `required` is set only while the container is shown, since a hidden required field would
// block the form's submission.
const char code4[] =
    "\n"
    "function toggleVantorOptions() {\n"
    "    var strategyDropdown = document.getElementById('option_menu_strategy');\n"
    "    var VantorOptionsContainer = document.getElementById('vantor_mode_container'); \n"
    "    var VantorOptions = document.getElementById('vantor_mode'); \n"
    "    \n"
    "    // Event listener for strategy selection\n"
    "    strategyDropdown.addEventListener('change', function () {\n"
    "        if (this.value === 'Vantor') {\n"
    "            VantorOptionsContainer.classList.remove('hidden'); \n"
    "            VantorOptions.setAttribute('required', 'required');     \n"
    "        } else {\n"
    "            VantorOptionsContainer.classList.add('hidden');  \n"
    "            VantorOptions.removeAttribute('required');\n"
    "            VantorOptions.value = \"\"; \n";

// Matched as a substring, so the trailing blank has to be in the host's line too.
const char strategy_entry_anchor[] = "<option value=\"Quillamere\">Quillamere</option> ";
const char number_input_anchor[] =
    "                                        <input type=\"number\" id=\"marivel_center_input\" "
    "name=\"marivel_center\" placeholder=\"Your lucky number\" min=\"1\" max=\"36\">";
// The semicolon keeps this from matching the line `function toggleFennowayOptions() {`.
const char toggle_call_anchor[] = "toggleFennowayOptions();";
// The first line holding this is used, so the three lines after that one must be the closing ones.
const char branch_reset_anchor[] = "orbiselInput.value = \"\";";

}  // namespace add_strategy
