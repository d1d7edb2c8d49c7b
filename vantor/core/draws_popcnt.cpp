// The SSE2 draw path on a processor with a hardware popcount, compiled for it.
#include "vantor/core/draw_kernel.hpp"
#include "vantor/core/sse2_lanes.hpp"

namespace vantor::core {
namespace {

std::uint32_t play_runs(pocket_draws& draws, run<counted>& state, std::uint32_t budget,
                        run_tally& tally) {
    return draws.play_streaks<popcount_ranks>(state, budget, tally);
}

}  // namespace

extern const draw_path popcnt_draw_path{"popcnt", twist_block<sse2_lanes>, filter_block<sse2_lanes>,
                                        play_runs};

}  // namespace vantor::core
