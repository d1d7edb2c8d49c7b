// Which draw paths this processor runs: CPUID says what it has, and XCR0
// whether the operating system saves the wider registers.
#include "vantor/core/pocket_draws.hpp"

#include <array>
#include <cstdlib>
#include <cstring>

#if defined(_MSC_VER)
#include <immintrin.h>
#include <intrin.h>
#else
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace vantor::core {

// Finds out once which draw paths can run here and hands out either the whole list or a single
// choice. Both public functions go through paths(), whose list find_paths() fills from the
// processor's feature bits, the portable path first and wider ones after it. With no usable name
// in VANTOR_DRAW_PATH, choose() takes the last entry, so the order of the appends in find_paths()
// is the order of preference.
extern const draw_path portable_draw_path;
extern const draw_path ssse3_draw_path;
#if !defined(VANTOR_PORTABLE)
extern const draw_path avx2_draw_path;
extern const draw_path avx512_draw_path;
#endif

namespace {

struct cpuid_registers {
    std::uint32_t eax, ebx, ecx, edx;
};

cpuid_registers cpuid(std::uint32_t leaf) {
#if defined(_MSC_VER)
    int values[4] = {};
    __cpuidex(values, static_cast<int>(leaf), 0);
    return {static_cast<std::uint32_t>(values[0]), static_cast<std::uint32_t>(values[1]),
            static_cast<std::uint32_t>(values[2]), static_cast<std::uint32_t>(values[3])};
#else
    cpuid_registers values{};
    // A zero return means the leaf is above the highest one supported. All-zero registers then
    // make each feature bit read as absent.
    if (__get_cpuid_count(leaf, 0, &values.eax, &values.ebx, &values.ecx, &values.edx) == 0) {
        return {};
    }
    return values;
#endif
}

bool bit(std::uint32_t value, int position) { return ((value >> position) & 1u) != 0; }

struct features {
    bool popcnt = false;
    bool ssse3 = false;
    bool avx2 = false;
    bool avx512 = false;
};

#if !defined(VANTOR_PORTABLE)
#if defined(_MSC_VER)
std::uint64_t saved_registers() { return _xgetbv(0); }
#else
// The attribute enables xgetbv for this function alone, so the rest of the file needs no wider
// target. The instruction faults unless the system has enabled it, hence the test of bit 27 before
// the call.
__attribute__((target("xsave"))) std::uint64_t saved_registers() { return _xgetbv(0); }
#endif
#endif

features processor_features() {
    features found;
    const cpuid_registers basic = cpuid(0);
    if (basic.eax < 1) {
        return found;
    }
    const cpuid_registers first = cpuid(1);
    found.popcnt = bit(first.ecx, 23);
    found.ssse3 = bit(first.ecx, 9);
#if !defined(VANTOR_PORTABLE)
    // AVX with the OS's xgetbv, and the popcount the wider paths count with.
    if (basic.eax < 7 || !found.popcnt || !bit(first.ecx, 27) || !bit(first.ecx, 28)) {
        // Popcnt and ssse3, already found, are kept; only the wider paths stay off.
        return found;
    }
    const std::uint64_t saved = saved_registers();
    constexpr std::uint64_t vector_state = 0x6;   // the xmm and ymm registers
    constexpr std::uint64_t avx512_state = 0xe0;  // opmasks and the zmm registers
    const cpuid_registers extended = cpuid(7);
    // Each mask needs all its bits: saved = 0x7 passes 0x6 but fails 0xe0, giving AVX2 without
    // AVX-512.
    found.avx2 = (saved & vector_state) == vector_state && bit(extended.ebx, 5);
    found.avx512 = found.avx2 && (saved & avx512_state) == avx512_state && bit(extended.ebx, 16);
#endif
    return found;
}

struct offered {
    std::array<const draw_path*, 4> paths{};
    std::size_t count = 0;
};

offered find_paths() {
    offered found;
    // Added unconditionally, so count is at least 1 and choose() can index count - 1.
    found.paths[found.count++] = &portable_draw_path;
    const features has = processor_features();
    if (has.ssse3 && has.popcnt) {
        found.paths[found.count++] = &ssse3_draw_path;
    }
#if !defined(VANTOR_PORTABLE)
    if (has.avx2) {
        found.paths[found.count++] = &avx2_draw_path;
    }
    if (has.avx512) {
        found.paths[found.count++] = &avx512_draw_path;
    }
#endif
    return found;
}

const offered& paths() {
    static const offered found = find_paths();
    return found;
}

const draw_path& choose() {
    const offered& found = paths();
    // Only offered paths are searched, so a name this processor cannot run, or an unknown one,
    // falls through to the default.
    if (const char* wanted = std::getenv("VANTOR_DRAW_PATH")) {
        for (std::size_t i = 0; i < found.count; ++i) {
            if (std::strcmp(found.paths[i]->name, wanted) == 0) {
                return *found.paths[i];
            }
        }
    }
    return *found.paths[found.count - 1];
}

}  // namespace

std::span<const draw_path* const> offered_draw_paths() {
    const offered& found = paths();
    // The span points into the static list in paths(), so it stays valid after the return.
    return {found.paths.data(), found.count};
}

const draw_path& chosen_draw_path() {
    // The environment is read at the first call only; later changes to it have no effect.
    static const draw_path& chosen = choose();
    return chosen;
}

}  // namespace vantor::core
