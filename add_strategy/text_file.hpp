// Whole-file text reading and writing, as the interpreter's own `open` does it
// in text mode: default encoding, universal newlines in, platform line ends out.
#pragma once

#include "common/py/object.hpp"

namespace add_strategy {

// The file's lines as `readlines` gives them, in a tuple of our own: no code
// of anyone else's can change it while we go through it.
py::object read_lines(py::handle file_path);

// Replaces the file's content by `lines`, written in order with nothing added.
// The text goes to a temporary file in the same folder, which then takes the
// file's place in one step with the file's permission bits, so that a failure
// never leaves the file emptied or half written. While the file cannot be
// replaced for lack of permission (on Windows, while another process has it
// open), the step is tried again for about a second. Where the folder takes no
// new file but the file itself may be written, the file is written in place,
// as a plain write does. Every error names the file, never the temporary one.
void write_lines(py::handle file_path, py::handle lines);

}  // namespace add_strategy
