"""One simulated European roulette table, run on a clock.

The table cycles for ever: betting open for `open_seconds`, then closed while
the ball spins for `spin_seconds`; the spin's number is known once the next
betting window opens.  For the first `light_seconds` the table is in its
light condition.  Spins are played lazily: every call first plays the spins
whose wheel has stopped by now.  The numbers come from `draw`, a callable that
gives the next result as the screen shows it: random_results() for a fair
wheel, or a record of a real table's results.
"""

from collections import deque
from dataclasses import dataclass, field

from chip_plans import to_cents
from table_layout import area_numbers, describe, winnings

# Part of the results that read back as screen text ("17\n") instead of an int.
TEXT_READ_SHARE = 0.25

# The screen shows this many latest results.
SHOWN_RESULTS = 13

# A wait ends this far past its boundary, so float rounding cannot leave
# the clock a hair short of it.
_WAIT_MARGIN = 1e-6


@dataclass
class Spin:
    index: int
    number: int
    stakes: dict = field(default_factory=dict)  # area -> cents
    returned: int = 0  # cents paid back, stakes included
    balance: int = 0  # the player's cents after the spin


def random_results(rng):
    """A fair wheel's results from `rng`, a share of them read back as screen text."""
    def draw():
        number = rng.randrange(37)
        if rng.random() < TEXT_READ_SHARE:
            return f"{number}\n"
        return number
    return draw


class Table:
    def __init__(self, *, clock, draw, chips, balance, open_seconds, spin_seconds,
                 light_seconds, history_size=20):
        if open_seconds <= 0 or spin_seconds <= 0:
            raise ValueError("betting and spinning times must be positive")
        self.chips = list(chips)
        self.balance = to_cents(balance)
        self.played = 0
        self.spins = []
        self.refused_clicks = 0
        self._clock = clock
        self._draw = draw
        self._open = open_seconds
        self._cycle = open_seconds + spin_seconds
        self._light = light_seconds
        self._start = clock.time()
        self._stakes = {}
        self._chip = None
        # Only the shown results are kept, so a table can play any number of spins.
        self._results = deque((self._draw() for _ in range(history_size)), SHOWN_RESULTS)

    # Table state and gates.

    def is_light(self):
        return self._elapsed() < self._light

    def is_open(self):
        self._play_finished_spins()
        return self._elapsed() % self._cycle < self._open

    def wait_until_open(self):
        if not self.is_open():
            self._wait_until((self._elapsed() // self._cycle + 1) * self._cycle)

    def wait_until_closed(self):
        if self.is_open():
            self._wait_until(self._elapsed() // self._cycle * self._cycle + self._open)

    def result(self, position):
        """The position-th latest result as the screen shows it, 1 = latest."""
        if not 1 <= position <= SHOWN_RESULTS:
            raise IndexError(f"result position {position} is not in 1..{SHOWN_RESULTS}")
        self._play_finished_spins()
        return self._results[-position]

    # Chips.

    def select_chip(self, chip):
        if to_cents(chip) not in map(to_cents, self.chips):
            raise ValueError(f"no {chip} chip at this table (chips: {self.chips})")
        self._chip = chip

    def place_chip(self, area):
        area_numbers(area)
        if self._chip is None:
            raise RuntimeError("no chip selected")
        if not self._accepts(f"chip on {describe(area)}"):
            return
        cents = to_cents(self._chip)
        self._stakes[area] = self._stakes.get(area, 0) + cents
        self.balance -= cents

    def double_stakes(self):
        if not self._accepts("double"):
            return
        self.balance -= sum(self._stakes.values())
        self._stakes = {area: 2 * cents for area, cents in self._stakes.items()}

    def stakes(self):
        return dict(self._stakes)

    def take_spins(self):
        """The spins played since the last call, which the table then forgets:
        a player who reads them as they come keeps its memory flat."""
        spins, self.spins = self.spins, []
        return spins

    def return_stakes(self):
        """Gives the stakes on the table back, as for a spin that never comes."""
        self.balance += sum(self._stakes.values())
        self._stakes = {}

    def start_session(self, balance):
        """A player who sits down again with a fresh balance."""
        self.balance = to_cents(balance)

    # Internals.

    def _accepts(self, what):
        if self.is_open():
            return True
        self.refused_clicks += 1
        print(f"[table] betting is closed: {what} refused")
        return False

    def _elapsed(self):
        return self._clock.time() - self._start

    def _wait_until(self, offset):
        self._clock.sleep(max(0.0, offset - self._elapsed()) + _WAIT_MARGIN)
        self._play_finished_spins()

    def _play_finished_spins(self):
        while self._elapsed() >= (self.played + 1) * self._cycle:
            self._play_spin()

    def _play_spin(self):
        shown = self._draw()
        number = int(shown)
        returned = sum(winnings(area, cents, number) for area, cents in self._stakes.items())
        self.balance += returned
        self.played += 1
        self.spins.append(Spin(self.played, number, self._stakes, returned, self.balance))
        self._results.append(shown)
        self._stakes = {}
