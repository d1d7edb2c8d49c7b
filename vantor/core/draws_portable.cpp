// The draw path every x86-64 processor runs: SSE2, which every compiler for
// it offers as intrinsics, counting by rank tables.
#include "vantor/core/draw_kernel.hpp"
#include "vantor/core/sse2_lanes.hpp"

namespace vantor::core {

extern const draw_path portable_draw_path{
    "portable", twist_block<sse2_lanes>, filter_block<sse2_lanes>, play_runs_counting<table_ranks>};

}  // namespace vantor::core
