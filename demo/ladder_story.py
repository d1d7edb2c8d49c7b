"""A session's ladder as the table saw it, told spin by spin.

The strategy keeps its ladder to itself; the table sees only stakes.  The
step of a stake follows from the area it is on, its level from its size, and
the ladder's own rules (attempts per step, five times the level after a lost
ladder, level 1 again at a win that reaches the last peak) tell where the
next stake goes.  So the log can mark ladder resets and lost ladders, and a
finished session can say why it stopped.
"""

from dataclasses import dataclass, field

from chip_plans import to_cents
from table_layout import describe

STEP_OF_KIND = {"low": 1, "high": 1, "dozen": 2, "six": 3, "corner": 4,
                "street": 5, "split": 6, "number": 7}
ATTEMPTS = {1: 1, 2: 1, 3: 3, 4: 3, 5: 3, 6: 7, 7: 18}
LAST_STEP = 7
LEVEL_RAISE = 5
# The table limit that holds each step's stake, as the host's max_bets names it.
LIMIT_KIND_OF_STEP = {1: "even_chance", 2: "dozen_or_column", 3: "double_street",
                      4: "corner", 5: "street", 6: "split", 7: "straight_up"}

LADDER_RESET = "ladder reset"
LEVEL_ONE = "back to level 1"
LADDER_LOST = "LADDER LOST"


@dataclass
class Play:
    """One spin of the table, with the session's stake on it if it had one."""
    spin: object  # casino_table.Spin
    step: int = None
    level: int = 1
    stake: int = 0  # cents
    ordinal: int = 0  # 1 for the session's first stake, and so on
    lost_ladder: bool = False  # this stake lost the ladder's last attempt
    events: list = field(default_factory=list)

    @property
    def net(self):
        return self.spin.returned - self.stake


class LadderWatch:
    """Follows one session's ladder through the spins the table played for it.

    Without `keep_plays` it keeps only its counts, not every play: a session
    of millions of spins then takes no more memory than a short one.
    """

    def __init__(self, base_unit, balance, keep_plays=True):
        self.base_unit = base_unit
        self.keep_plays = keep_plays
        self.stage, self.tries, self.level = 1, 0, 1
        self.peak = to_cents(round(balance, 2))
        self.plays = []
        self.stakes = 0
        self.largest_stake = 0
        self.deepest_step = 0
        self.lost_ladders = 0
        self.longest_lost_run = 0
        # Stakes whose step or size is not the one the ladder's rules expect.
        self.unforeseen = 0
        self._lost_run = 0

    def next_stake(self):
        """The next stake as the strategy computes it."""
        return round(self.base_unit * self.level, 2)

    def follow(self, spin):
        play = Play(spin, level=self.level)
        if spin.stakes:
            self._stake(play)
        if self.keep_plays:
            self.plays.append(play)
        return play

    def _stake(self, play):
        spin = play.spin
        play.step = STEP_OF_KIND[next(iter(spin.stakes))[0]]
        play.stake = sum(spin.stakes.values())
        if play.step != self.stage or play.stake != to_cents(self.next_stake()):
            self.unforeseen += 1
        self.stakes += 1
        play.ordinal = self.stakes
        self.largest_stake = max(self.largest_stake, play.stake)
        self.deepest_step = max(self.deepest_step, play.step)
        if spin.returned:
            self._won(play)
        else:
            self._lost(play)

    def _won(self, play):
        play.events.append(LADDER_RESET)
        if play.spin.balance >= self.peak:
            self.peak = play.spin.balance
            if self.level != 1:
                play.events.append(LEVEL_ONE)
            self.level = 1
        self.stage, self.tries = 1, 0
        self._lost_run = 0

    def _lost(self, play):
        self.tries += 1
        if self.tries < ATTEMPTS[self.stage]:
            return
        self.tries = 0
        if self.stage < LAST_STEP:
            self.stage += 1
            return
        self.stage = 1
        self.level *= LEVEL_RAISE
        self.lost_ladders += 1
        self._lost_run += 1
        self.longest_lost_run = max(self.longest_lost_run, self._lost_run)
        play.lost_ladder = True
        play.events.append(f"{LADDER_LOST}: next stakes {self.next_stake():.2f} (x{self.level})")


def spin_line(play):
    """One line of the spin log; amounts won or lost are net of the stake."""
    spin = play.spin
    head = f"spin {spin.index:4d}"
    tail = f"result {spin.number:2d}  balance {spin.balance / 100:8.2f}"
    if play.step is None:
        return f"{head}  {'no stake':<47}  {tail}"
    areas = ", ".join(describe(area) for area in spin.stakes)
    outcome = f"won  {play.net / 100:7.2f}" if spin.returned else f"lost {-play.net / 100:7.2f}"
    line = (f"{head}  step {play.step}  {areas:<19} stake {play.stake / 100:7.2f} "
            f"x{play.level:<4d}  {tail}  {outcome}")
    if play.events:
        line += "  | " + ", ".join(play.events)
    return line


@dataclass
class Stop:
    reason: str  # "goal", "loss limit", "table limit" or "not placed"
    text: str


def why_stopped(balance, start, goal, loss_limit, watch, limits):
    """Why a finished session stopped, from its end balance and its next stake.

    The strategy's own tests, in its order: the goal; the balance below the
    floor; the next stake over the table's limit for its step; the next
    stake taking the balance below the floor.  `start`, `goal` and
    `loss_limit` are the session's values rounded as the strategy rounds them.
    """
    target, floor = start + goal, start - loss_limit
    if balance >= target:
        return Stop("goal", f"the balance {balance:.2f} reached the goal of {target:.2f} "
                            f"({start:.2f} + {goal:.2f})")
    floor_text = f"the loss limit's floor of {floor:.2f} ({start:.2f} - {loss_limit:.2f})"
    if balance < floor:
        return Stop("loss limit", f"the balance {balance:.2f} fell below {floor_text}")
    stake, step = watch.next_stake(), watch.stage
    kind = LIMIT_KIND_OF_STEP[step]
    next_text = f"the next stake, {stake:.2f} at step {step}"
    if round(float(stake), 2) > limits[kind]:
        return Stop("table limit", f"{next_text}, is over the table's {kind.replace('_', ' ')} "
                                   f"limit of {limits[kind]:g}")
    if balance - stake < floor:
        return Stop("loss limit", f"{next_text}, would have taken the balance from "
                                  f"{balance:.2f} to {balance - stake:.2f}, below {floor_text}")
    return Stop("not placed", f"{next_text}, could not be placed")


def session_stop(balance, settings, watch, limits):
    """Why a session with these settings (balance, goal, loss_limit) stopped at `balance`."""
    return why_stopped(balance, round(settings.balance, 2), round(settings.goal, 2),
                       round(settings.loss_limit, 2), watch, limits)
