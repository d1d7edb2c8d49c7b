"""Whole live sessions against a scripted table.

`Table` is a recording host whose betting gates, results and limits follow a
script of spins; `play` runs one session of `Vantor_Strategy` against it with a
clock that never really sleeps, a fixed date and a recording graph window, all
put in place of the module's own names for the length of the call. Pauses
and graph calls land in the host's trace, so one list shows the whole order.
"""
import datetime

import support  # noqa: F401  (puts the built modules on sys.path)
import Vantor

# max_bets: straight_up, split, street, corner, double_street, dozen_or_column, even_chance.
LIMITS = (1000, 1000, 1000, 1000, 1000, 1000, 1000)

PARAMETERS = ("casino", "table", "currency", "base_unit", "initial_balance", "goal",
              "max_loss", "number", "to_addr", "version", "liveStats")
DEFAULTS = dict(casino="Casino", table="T1", currency="EUR", base_unit=1,
                initial_balance=100, goal=10, max_loss=50, number=["ftw"],
                to_addr="me@example.org", version="v2", liveStats=False)


class ScriptEnd(Exception):
    """The session asked for a spin after the last one of the script."""


class Watched:
    """A spin whose result is read although no stake could be placed."""

    def __init__(self, result):
        self.result = result


IDLE = object()  # an iteration in which no gate opens


class Table(support.RecordingHost):
    """A host table playing `spins` in order.

    Each spin is a result (the stake is placed, then the result is read), a
    `Watched` result or `IDLE`. `history` (13 results, oldest first) and
    `latest` answer the two reads before the first spin; None keeps that
    read's gate closed. `light` is how many times is_light answers true.
    Other answers are RecordingHost's; tests may replace any of them.
    """

    def __init__(self, spins=(), *, history=None, latest=None, light=0, limits=LIMITS,
                 **answers):
        closed = [history is not None, latest is not None]
        open_ = [True] * sum(closed)
        results = list(history or []) + ([] if latest is None else [latest])
        for spin in spins:
            if spin is IDLE:
                open_.append(False)
                closed.append(False)
                continue
            watched = isinstance(spin, Watched)
            open_ += [not watched, True]
            closed.append(True)
            results.append(spin.result if watched else spin)
        defaults = dict(
            is_light=[True] * light + [False],
            bet_time_closed=self._script(closed),
            can_I_bet=self._script(open_),
            result_check=self._script(results),
            max_bets=lambda casino, table: limits,
            optimize_bet_placement="Old way",
            find_best_combination=lambda casino, table, currency, amount, version: {amount: 1},
            format_time=lambda seconds: f"{seconds} s",
        )
        super().__init__(**dict(defaults, **answers))

    @staticmethod
    def _script(answers):
        answers = list(answers)

        def answer(*args):
            if not answers:
                raise ScriptEnd()
            return answers.pop(0)
        return answer


class Clock:
    """Stands in for the `time` module: sleep() is recorded, never waited."""

    def __init__(self, trace, times):
        self.trace = trace
        self.times = list(times)

    def time(self):
        return self.times.pop(0) if self.times else 1000.0

    def sleep(self, seconds):
        self.trace.append(("sleep", (seconds,), {}))


class FixedDay(datetime.datetime):
    """The class `datetime` on the fifth of March 2024."""

    @classmethod
    def now(cls, tz=None):
        return cls(2024, 3, 5, 21, 30)


class Graphs:
    """Stands in for Dore_Reror; its window records copies of the series."""

    def __init__(self, trace):
        self.trace = trace

    def LiveGraph(self, *args):
        self.trace.append(("LiveGraph", args, {}))
        return self

    def update_graph(self, *args):
        copies = tuple(list(a) if isinstance(a, list) else a for a in args)
        self.trace.append(("update_graph", copies, {}))

    def keep_alive(self):
        self.trace.append(("keep_alive", (), {}))

    def run(self):
        self.trace.append(("run", (), {}))


def play(host, *, times=(), caller=None, **arguments):
    """Plays one session at `host` with DEFAULTS overridden by `arguments`,
    passed by position as the host does; returns the host's trace.

    `times` are the clock's answers to time(), in order. `caller(function,
    *args)` makes the call when given."""
    values = dict(DEFAULTS, **arguments)
    stand_ins = dict(Rovanti=host, time=Clock(host.calls, times), datetime=FixedDay,
                     Dore_Reror=Graphs(host.calls))
    saved = {name: getattr(Vantor, name) for name in stand_ins}
    for name, value in stand_ins.items():
        setattr(Vantor, name, value)
    try:
        args = [values[name] for name in PARAMETERS]
        returned = caller(Vantor.Vantor_Strategy, *args) if caller else Vantor.Vantor_Strategy(*args)
    finally:
        for name, value in saved.items():
            setattr(Vantor, name, value)
    assert returned is None
    return host.calls


def typed(value):
    """`value` with the type of every element spelled out, so that 1 and 1.0
    (or True) compare unequal."""
    if isinstance(value, (list, tuple)):
        return (type(value).__name__, [typed(item) for item in value])
    if isinstance(value, dict):
        return ("dict", {key: typed(item) for key, item in value.items()})
    return (type(value).__name__, value)


def calls_named(trace, *names):
    return [(name, args, kwargs) for name, args, kwargs in trace if name in names]


def stakes(trace):
    """The amount of each placement planned with the one-call "Old way" plan."""
    return [args[4] for name, args, _ in trace if name == "optimize_bet_placement"]


def clicks(trace):
    """Each click on an area: (operation, its arguments after casino and table)."""
    return [(name, args[2:]) for name, args, _ in trace if name.startswith("click_on_")]


def outcome(trace):
    (_, args, _), = calls_named(trace, "send_email")
    return args[3]
