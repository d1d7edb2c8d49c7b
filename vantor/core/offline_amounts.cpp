#include "vantor/core/offline_amounts.hpp"

#include "vantor/core/round2.hpp"

#include <cmath>
#include <cstddef>
#include <type_traits>

namespace vantor::core {
namespace {

// Balances, goals and loss limits up to 2^52 keep every sum and difference of
// two of them within 2^53, where doubles hold ints exactly; a base unit up to
// 2^36 keeps the largest stake and payout (485 steps of 36 units) below 2^51.
constexpr std::int64_t amount_limit = std::int64_t{1} << 52;
constexpr std::int64_t unit_limit = std::int64_t{1} << 36;
constexpr double exact_limit = 0x1p52;

bool is_int(const money& value) { return std::holds_alternative<std::int64_t>(value); }

bool within(const money& value, std::int64_t limit) {
    const auto* whole = std::get_if<std::int64_t>(&value);
    return whole == nullptr || (*whole >= -limit && *whole <= limit);
}

double as_double(const money& value) {
    if (const auto* whole = std::get_if<std::int64_t>(&value)) {
        return static_cast<double>(*whole);
    }
    return std::get<double>(value);
}

// round(value, 2): an int comes back as it is.
money rounded(const money& value) {
    if (is_int(value)) {
        return value;
    }
    return round2(std::get<double>(value));
}

money sum(const money& a, const money& b) {
    if (is_int(a) && is_int(b)) {
        return std::get<std::int64_t>(a) + std::get<std::int64_t>(b);
    }
    return as_double(a) + as_double(b);
}

money difference(const money& a, const money& b) {
    if (is_int(a) && is_int(b)) {
        return std::get<std::int64_t>(a) - std::get<std::int64_t>(b);
    }
    return as_double(a) - as_double(b);
}

money product(const money& a, std::int64_t factor) {
    if (const auto* whole = std::get_if<std::int64_t>(&a)) {
        return *whole * factor;
    }
    return std::get<double>(a) * static_cast<double>(factor);
}

template <class Number>
Number as(const money& value) {
    if constexpr (std::is_same_v<Number, std::int64_t>) {
        return std::get<std::int64_t>(value);
    } else {
        return as_double(value);
    }
}

template <class Number>
plan<Number> fill(const money& base_unit, const money& start, const money& floor,
                  const money& target) {
    plan<Number> amounts{as<Number>(start), as<Number>(floor), as<Number>(target), {}, {}, {}};
    for (std::size_t step = 0; step < steps; ++step) {
        // (8 * base_unit) * prog[step], as the expression groups.
        const money bet = rounded(product(product(base_unit, 8), progression[step]));
        amounts.bet[step] = as<Number>(bet);
        amounts.stake[step] = as<Number>(rounded(bet));
        amounts.payout[step] = as<Number>(product(product(base_unit, 36), progression[step]));
    }
    return amounts;
}

bool within_exact(const money& value) { return std::fabs(as_double(value)) <= exact_limit; }

}  // namespace

std::optional<interpreter_plan> interpreter_amounts(money base_unit, money initial_balance,
                                                    money goal, money max_loss) {
    if (!within(base_unit, unit_limit) || !within(initial_balance, amount_limit) ||
        !within(goal, amount_limit) || !within(max_loss, amount_limit)) {
        return std::nullopt;
    }
    const money start = rounded(initial_balance);
    const money floor = difference(start, rounded(max_loss));
    const money target = sum(start, rounded(goal));
    if (is_int(base_unit) && is_int(start)) {
        if (is_int(floor) && is_int(target)) {
            return fill<std::int64_t>(base_unit, start, floor, target);
        }
        // The balance stays an int, compared with a float limit. Between finite
        // limits within 2^52 it stays within 2^53, where its doubles are exact.
        if (!within_exact(floor) || !within_exact(target)) {
            return std::nullopt;
        }
    }
    return fill<double>(base_unit, start, floor, target);
}

}  // namespace vantor::core
