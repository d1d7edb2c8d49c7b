// The seven kinds of area an attempt bets on, what each returns on a win and
// where the table reports its stake limit.
#pragma once

#include <array>
#include <cstddef>

namespace vantor::core {

// One key per ladder step, in step order.
enum class payout_key { even, dozen, six, corner, street, split, single };

inline constexpr std::size_t payout_kinds = 7;

constexpr std::size_t index_of(payout_key key) { return static_cast<std::size_t>(key); }

// Total return per unit staked, the stake included.
inline constexpr std::array<int, payout_kinds> pay_table{2, 3, 6, 9, 12, 18, 36};

constexpr int pay(payout_key key) { return pay_table[index_of(key)]; }

// Position of each kind's limit in the host's sequence of table limits: from
// straight-up (0) to even chance (6), the reverse of the step order.
inline constexpr std::array<long, payout_kinds> limit_positions{6, 5, 4, 3, 2, 1, 0};

constexpr long limit_position(payout_key key) { return limit_positions[index_of(key)]; }

}  // namespace vantor::core
