// What the floor programs share: their command line, COUNT [REPEAT], and the
// median seconds of REPEAT timed runs of the same work.
#pragma once

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace floor_program {

struct arguments {
    std::uint64_t count = 0;
    std::uint64_t repeat = 7;
};

inline bool parse_positive(const char* text, std::uint64_t& value) {
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, value);
    return error == std::errc() && stop == end && value > 0;
}

inline std::optional<arguments> parse(int argc, char** argv) {
    arguments given;
    if (argc < 2 || argc > 3 || !parse_positive(argv[1], given.count) ||
        (argc == 3 && !parse_positive(argv[2], given.repeat))) {
        return std::nullopt;
    }
    return given;
}

// `work` returns a checksum, kept so that no part of the work can be left out.
template <class Work, class Checksum>
double median_seconds(std::uint64_t repeat, Work&& work, Checksum& checksum) {
    std::vector<double> seconds;
    for (std::uint64_t run = 0; run < repeat; ++run) {
        const auto begin = std::chrono::steady_clock::now();
        checksum = work();
        const auto end = std::chrono::steady_clock::now();
        seconds.push_back(std::chrono::duration<double>(end - begin).count());
    }
    std::sort(seconds.begin(), seconds.end());
    return (seconds[(seconds.size() - 1) / 2] + seconds[seconds.size() / 2]) / 2;
}

}  // namespace floor_program
