"""Plays the live Vantor strategy on a record of a table's results, session after session.

The demo's simulated table takes its numbers from the record instead of its
random generator; each session is a real call of Vantor_Strategy with a fresh
balance, and the next starts on the spins that follow, until the record runs
out.  The built modules must be importable:

    PYTHONPATH=build-demo/modules python3.12 demo/backtest.py RECORD [options]

The record holds one result from 0 to 36 per line, or several separated by
commas or white space; lines starting with # are comments.  Its first 13
results are on the table's screen when the first session sits down.
"""

import argparse
import importlib
import json
import os
import re
import sys
import tempfile
import time
from dataclasses import asdict, dataclass

DEMO_DIR = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, DEMO_DIR)

import Rovanti  # noqa: E402
from chip_plans import to_cents  # noqa: E402
from fast_clock import FastClock  # noqa: E402
from host_recorder import HostRecorder  # noqa: E402
from ladder_story import LadderWatch, session_stop  # noqa: E402
from run_demo import (TO_ADDR, VERSION, add_session_options, require_built,  # noqa: E402
                      whole_cents)
from svg_chart import LOST_LADDER_LEGEND, Bar, Chart, render_svg, session_levels  # noqa: E402

HISTORY = 13
TABLE = "Recorded table"
REPORT_FILE = "backtest_report.txt"
JSON_FILE = "backtest.json"
CHART_FILE = "backtest_balance.svg"
UNFINISHED = "Unfinished"
RESULTS = ("won", "lost", "table limit", "tied", "unfinished")
RESULT_COLORS = {"won": "#1e8449", "lost": "#c0392b", "table limit": "#d68910",
                 "tied": "#555555", "unfinished": "#9b59b6"}
# Above this many sessions the chart draws one bar a session, not its spins.
DETAILED_SESSIONS = 40
_WHOLE_NUMBER = re.compile(r"[+-]?[0-9]+")
_SEPARATORS = re.compile(r"[,\s]+")


class RecordError(Exception):
    """A record that cannot be played, with its file name and line number."""


class RecordEnded(Exception):
    """The table needs a result the record does not have: the session cannot go on."""


@dataclass
class Record:
    path: str
    numbers: list
    lines: list  # the file's line number of each result


@dataclass
class Session:
    number: int
    first: int  # the record's position of the session's first spin, 1 for its first result
    last: int
    first_line: int
    last_line: int
    spins: int
    stakes: int
    outcome: str  # the strategy's own name for it, or "Unfinished"
    stopped_by: str  # goal, loss limit, table limit, not placed, end of record
    result: str  # one of RESULTS
    start_balance: float
    end_balance: float  # the table's count
    strategy_balance: float  # the strategy's own count; None when unfinished
    net: float
    largest_stake: float
    deepest_step: int
    lost_ladders: int
    lost_ladders_at: list  # the record's positions of the spins that lost them
    longest_lost_run: int
    # Stakes whose step or size the ladder's rules did not foresee (see ladder_story).
    unforeseen_stakes: int
    why: str


def main(argv=None):
    args = parse_args(argv)
    require_built("Vantor")
    try:
        record = read_record(args.record)
    except RecordError as error:
        sys.exit(f"backtest: {error}")
    vantor = importlib.import_module("Vantor")
    progress = Progress(len(record.numbers) - HISTORY, sys.stderr)
    started = time.perf_counter()
    sessions, table = play_record(vantor, record, args, progress)
    progress.done()
    seconds = time.perf_counter() - started
    report = build_report(record, args, sessions, table)
    text = report_text(report)
    write_outputs(args.out, {REPORT_FILE: text, JSON_FILE: json.dumps(report, indent=2) + "\n",
                             CHART_FILE: render_svg(balance_chart(report, sessions, table))})
    print(text, end="")
    print(f"\nPlayed {len(table.spins)} spins in {seconds:.1f} s. Report, JSON and chart in "
          f"{os.path.abspath(args.out)}: {REPORT_FILE}, {JSON_FILE}, {CHART_FILE}")


def parse_args(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("record", metavar="RECORD", help="file of recorded results")
    parser.add_argument("--base-unit", type=whole_cents, default=0.1,
                        help="stake of one unit, one of the table's chips (default: %(default)s)")
    add_session_options(parser)
    parser.add_argument("--chips", type=_chip_list, default=Rovanti.DEFAULT_CHIPS,
                        help="the table's chips, comma-separated (default: "
                             f"{','.join(map(str, Rovanti.DEFAULT_CHIPS))})")
    parser.add_argument("--limits", type=_limit_list, default={},
                        help="the table's stake limits to change, as KIND=AMOUNT,... (default: "
                             + ",".join(f"{k}={v}" for k, v in Rovanti.DEFAULT_LIMITS.items())
                             + ")")
    parser.add_argument("--currency", default="EUR",
                        help="the table's currency (default: %(default)s)")
    parser.add_argument("--out", help="folder for the report, its JSON and its chart (default: "
                                      "RECORD's name and -backtest, in the current folder)")
    args = parser.parse_args(argv)
    if to_cents(args.base_unit) not in map(to_cents, args.chips):
        parser.error(f"--base-unit must be one of the table's chips {list(args.chips)}")
    if args.out is None:
        args.out = os.path.splitext(os.path.basename(args.record))[0] + "-backtest"
    return args


def _chip_list(text):
    try:
        chips = [_amount(item) for item in text.split(",")]
        for chip in chips:
            if to_cents(chip) <= 0:
                raise ValueError
    except ValueError:
        raise argparse.ArgumentTypeError("chips are positive amounts in whole cents, "
                                         "e.g. 0.1,0.5,1") from None
    return tuple(chips)


def _limit_list(text):
    limits = {}
    for item in text.split(","):
        kind, _, amount = item.partition("=")
        if kind.strip() not in Rovanti.LIMIT_KINDS:
            raise argparse.ArgumentTypeError(
                f"{kind.strip()!r} is not a limit kind: {', '.join(Rovanti.LIMIT_KINDS)}")
        try:
            limits[kind.strip()] = _amount(amount)
        except ValueError:
            raise argparse.ArgumentTypeError(f"{amount!r} is not an amount") from None
    return limits


def _amount(text):
    value = float(text)
    return int(value) if value.is_integer() else value


# The record.

def read_record(path):
    """The record's results; RecordError for anything that cannot be played."""
    try:
        with open(path, "rb") as file:
            data = file.read()
    except OSError as error:
        raise RecordError(f"{path}: cannot read the record: {error.strerror}") from None
    try:
        text = data.decode("utf-8-sig")
    except UnicodeDecodeError as error:
        line = data[:error.start].count(b"\n") + 1
        raise RecordError(f"{path}:{line}: not a text file (UTF-8)") from None
    numbers, lines, line_number = [], [], 0
    for line_number, line in enumerate(text.splitlines(), 1):
        if line.lstrip().startswith("#"):
            continue
        for item in filter(None, _SEPARATORS.split(line)):
            numbers.append(_result(item, f"{path}:{line_number}"))
            lines.append(line_number)
    end = f"{path}:{max(line_number, 1)}"
    if not numbers:
        raise RecordError(f"{end}: the record holds no results")
    if len(numbers) <= HISTORY:
        raise RecordError(f"{end}: the record ends after {len(numbers)} results, but the table "
                          f"needs {HISTORY} for its history and at least one more to play")
    return Record(path, numbers, lines)


def _result(item, where):
    if not _WHOLE_NUMBER.fullmatch(item):
        raise RecordError(f"{where}: {item!r} is not a number")
    number = int(item)
    if not 0 <= number <= 36:
        raise RecordError(f"{where}: {number} is outside 0 to 36")
    return number


def recorded_results(numbers):
    """A draw for the table that hands out the record's numbers in order."""
    remaining = iter(numbers)

    def draw():
        for number in remaining:
            return number
        raise RecordEnded
    return draw


# Playing.

class BacktestHost(HostRecorder):
    """The demo host for a backtest: the table's calls pass through, the
    report's calls are kept here instead of written, sent or spoken."""

    def __init__(self, host, progress):
        super().__init__(host, on_spins=lambda spins: progress.show(spins[-1].index),
                         echo=lambda text: None)

    def save_balance(self, series):
        """The table's own spins tell the story; the series is not needed."""

    def save_data(self, record):
        self.summary = list(record)

    def send_email(self, *args, **kwargs):
        """Nobody reads hundreds of session reports."""


def play_record(vantor, record, args, progress):
    """Plays the record session after session; returns the sessions and the table."""
    host = BacktestHost(Rovanti, progress)
    with tempfile.TemporaryDirectory() as host_dir:
        # Only sleeps move this clock: the same record always plays the same.
        clock = FastClock(speed=0)
        Rovanti.configure(out_dir=host_dir, casino=args.casino, table=TABLE,
                          currency=args.currency, balance=args.balance, chips=args.chips,
                          limits=args.limits, plan=args.plan, clock=clock, light_seconds=0,
                          results=recorded_results(record.numbers), history_size=HISTORY)
        table = Rovanti.current_table()
        saved = vantor.time, vantor.Rovanti
        vantor.time, vantor.Rovanti = clock, host
        try:
            sessions = _play_sessions(vantor, record, args, host, table)
        finally:
            vantor.time, vantor.Rovanti = saved
    return sessions, table


def _play_sessions(vantor, record, args, host, table):
    sessions = []
    while True:
        first = len(table.spins)
        table.start_session(args.balance)
        host.summary = None
        try:
            vantor.Vantor_Strategy(args.casino, TABLE, args.currency, args.base_unit,
                                   args.balance, args.goal, args.loss_limit, [args.mode],
                                   TO_ADDR, VERSION, False)
        except RecordEnded:
            # The spin the last stake waited for is not in the record.
            table.return_stakes()
            if len(table.spins) > first:
                sessions.append(_session(len(sessions) + 1, record, args, table, first, None))
            return sessions
        sessions.append(_session(len(sessions) + 1, record, args, table, first, host.summary))


def _session(number, record, args, table, first, summary):
    watch = LadderWatch(args.base_unit, args.balance)
    for spin in table.spins[first:]:
        watch.follow(spin)
    start = round(args.balance, 2)
    end = table.balance / 100
    if summary is None:
        outcome, stopped_by, result, why = UNFINISHED, "end of record", "unfinished", (
            "the record ends before the session does")
        strategy_balance = None
    else:
        outcome, strategy_balance = summary[7], summary[6]
        stop = session_stop(strategy_balance, args, watch, Rovanti.table_limits())
        stopped_by, why = stop.reason, stop.text
        result = _result_of(outcome, stop.reason)
    positions = range(HISTORY + first, HISTORY + len(table.spins))
    return Session(
        number=number, first=positions[0] + 1, last=positions[-1] + 1,
        first_line=record.lines[positions[0]], last_line=record.lines[positions[-1]],
        spins=len(positions), stakes=watch.stakes, outcome=outcome, stopped_by=stopped_by,
        result=result, start_balance=start, end_balance=end, strategy_balance=strategy_balance,
        net=round(end - start, 2), largest_stake=watch.largest_stake / 100,
        deepest_step=watch.deepest_step, lost_ladders=watch.lost_ladders,
        lost_ladders_at=[HISTORY + play.spin.index for play in watch.plays if play.lost_ladder],
        longest_lost_run=watch.longest_lost_run, unforeseen_stakes=watch.unforeseen, why=why)


def _result_of(outcome, stopped_by):
    if outcome == "Table Limit":
        return "lost" if stopped_by == "loss limit" else "table limit"
    return outcome.lower()


class Progress:
    """A progress line on a terminal, rewritten a few times a second."""

    def __init__(self, total, stream):
        self._total = total
        self._stream = stream if stream.isatty() else None
        self._next = 0.0

    def show(self, spins):
        if self._stream is None or time.perf_counter() < self._next:
            return
        self._next = time.perf_counter() + 0.2
        self._stream.write(f"\r  {spins:,} of {self._total:,} spins played "
                           f"({100 * spins // self._total}%)")
        self._stream.flush()

    def done(self):
        if self._stream is not None:
            self._stream.write("\r\033[K")
            self._stream.flush()


# The report.

def build_report(record, args, sessions, table):
    """Sessions and totals as plain data, for the JSON file and the text."""
    counts = {result: sum(s.result == result for s in sessions) for result in RESULTS}
    drawdown, trough = _worst_drawdown(sessions, table)
    streak = max(sessions, key=lambda s: s.longest_lost_run)
    finished = [s for s in sessions if s.result != "unfinished"]
    return {
        "record": record.path,
        "results": len(record.numbers),
        "history": HISTORY,
        "settings": {"casino": args.casino, "table": TABLE, "currency": args.currency,
                     "base_unit": args.base_unit, "balance": args.balance, "goal": args.goal,
                     "loss_limit": args.loss_limit, "mode": args.mode, "plan": args.plan,
                     "chips": list(args.chips), "limits": Rovanti.table_limits()},
        "sessions": [asdict(s) for s in sessions],
        "totals": {
            "sessions": len(sessions),
            **counts,
            "spins": len(table.spins),
            "stakes": sum(s.stakes for s in sessions),
            "net": round(sum(s.net for s in sessions), 2),
            "net_finished": round(sum(s.net for s in finished), 2),
            "worst_drawdown": drawdown,
            "worst_drawdown_at": trough,
            "lost_ladders": sum(s.lost_ladders for s in sessions),
            "longest_lost_ladder_streak": streak.longest_lost_run,
            "longest_lost_ladder_streak_session": streak.number,
            "largest_stake": max(s.largest_stake for s in sessions),
            "unforeseen_stakes": sum(s.unforeseen_stakes for s in sessions),
            "strategy_table_mismatches": sum(
                s.strategy_balance is not None and to_cents(s.strategy_balance)
                != to_cents(s.end_balance) for s in sessions),
        },
    }


def session_spins(table, session):
    """The table's spins of one session."""
    return table.spins[session.first - HISTORY - 1:session.last - HISTORY]


def _worst_drawdown(sessions, table):
    """The largest fall of the running net result from its high before, spin by spin."""
    offset, peak, worst, trough = 0, 0, 0, None
    for session in sessions:
        start = to_cents(session.start_balance)
        for spin in session_spins(table, session):
            running = offset + spin.balance - start
            peak = max(peak, running)
            if peak - running > worst:
                worst, trough = peak - running, HISTORY + spin.index
        offset += to_cents(session.end_balance) - start
    return worst / 100, trough


def report_text(report):
    s, t, c = report["settings"], report["totals"], report["settings"]["currency"]
    lines = [
        f"Backtest of {report['record']}: {report['results']} results, the first "
        f"{report['history']} as the table's history",
        f"{s['casino']}, base unit {s['base_unit']}, balance {s['balance']}, goal {s['goal']}, "
        f"loss limit {s['loss_limit']}, mode {s['mode']}, plan {s['plan']}; amounts in {c}",
        "",
        f"{'#':>4}  {'results':>13}  {'spins':>5}  {'stakes':>6}  {'outcome':<11}  "
        f"{'stopped by':<13}  {'start':>8}  {'end':>8}  {'net':>8}  {'largest':>7}  "
        f"{'step':>4}  {'lost':>4}",
    ]
    for x in report["sessions"]:
        lines.append(
            f"{x['number']:>4}  {x['first']:>6}-{x['last']:<6}  {x['spins']:>5}  "
            f"{x['stakes']:>6}  {x['outcome']:<11}  {x['stopped_by']:<13}  "
            f"{x['start_balance']:>8.2f}  {x['end_balance']:>8.2f}  {x['net']:>+8.2f}  "
            f"{x['largest_stake']:>7.2f}  {x['deepest_step']:>4}  {x['lost_ladders']:>4}")
    at = f" (at result {t['worst_drawdown_at']})" if t["worst_drawdown_at"] else ""
    lines += [
        "",
        "Columns: results = the session's first and last result in the record; step = the",
        "deepest ladder step it staked on (1 even chance ... 7 single number); lost = ladders",
        "lost to the end (each raises the stakes five times). The strategy names a stop at the",
        'loss limit "Table Limit"; "stopped by" tells it from a stake over the table\'s limit.',
        "",
        f"Sessions: {t['sessions']}: {t['won']} won at the goal, {t['lost']} lost at the loss "
        f"limit, {t['table limit']} stopped by the table limit, {t['tied']} tied, "
        f"{t['unfinished']} unfinished (the record ends first)",
        f"Net result: {t['net']:+.2f} {c} over {t['spins']} spins and {t['stakes']} stakes "
        f"({t['net_finished']:+.2f} {c} from finished sessions)",
        f"Worst drawdown: {t['worst_drawdown']:.2f} {c}, the running net result's largest "
        f"fall from its high before{at}",
        f"Longest losing streak: {t['longest_lost_ladder_streak']} ladders lost in a row "
        f"(session {t['longest_lost_ladder_streak_session']}); {t['lost_ladders']} lost in all; "
        f"largest stake {t['largest_stake']:.2f} {c}",
    ]
    if t["unforeseen_stakes"]:
        lines.append(f"WARNING: {t['unforeseen_stakes']} stakes are not where the ladder's rules "
                     "put them: the columns step and lost may be wrong")
    if t["strategy_table_mismatches"]:
        lines.append(f"WARNING: in {t['strategy_table_mismatches']} sessions the strategy's "
                     "balance differs from the table's")
    else:
        lines.append("Accounting: the strategy's balance and the table's agree in every "
                     "finished session")
    return "\n".join(lines) + "\n"


def balance_chart(report, sessions, table):
    """Each session's balance, or for a long record one bar a session."""
    s, t = report["settings"], report["totals"]
    start = round(s["balance"], 2)
    chart = Chart(
        title=f"Backtest of {os.path.basename(report['record'])} at {s['casino']}: "
              f"{t['sessions']} sessions, net {t['net']:+.2f} {s['currency']}",
        subtitle=f"{t['won']} won, {t['lost']} lost at the loss limit, {t['table limit']} "
                 f"table limit, {t['tied']} tied, {t['unfinished']} unfinished; base unit "
                 f"{s['base_unit']}, mode {s['mode']}",
        x_label="result in the record", currency=s["currency"], stretches=[],
        levels=session_levels(s["balance"], s["goal"], s["loss_limit"]))
    balances = [[spin.balance / 100 for spin in session_spins(table, session)]
                for session in sessions]
    if len(sessions) > DETAILED_SESSIONS:
        chart.bars = [Bar(session.first, min(start, *spins), max(start, *spins), spins[-1],
                          RESULT_COLORS[session.result])
                      for session, spins in zip(sessions, balances)]
        chart.legend = [("dot", RESULT_COLORS[result], f"{result} ({t[result]})")
                        for result in RESULTS if t[result]]
        chart.legend.append(("dot", "#9cb8d6", "bar: a session's lowest to highest balance"))
        return chart
    for session, spins in zip(sessions, balances):
        chart.stretches.append([(session.first - 1, start)] + list(
            zip(range(session.first, session.last + 1), spins)))
        chart.markers += [(at, spins[at - session.first]) for at in session.lost_ladders_at]
    chart.boundaries = [session.first - 1 for session in sessions[1:]]
    chart.legend = [("dot", "#b9b9b9", "gray line: a new session starts")]
    if chart.markers:
        chart.legend.append(("ring", "#c0392b", LOST_LADDER_LEGEND))
    return chart


def write_outputs(out_dir, files):
    """Writes every file whole or not at all: each goes to a temporary file first."""
    os.makedirs(out_dir, exist_ok=True)
    umask = os.umask(0)
    os.umask(umask)
    written = []
    try:
        for name, text in files.items():
            handle, temporary = tempfile.mkstemp(dir=out_dir, prefix=f".{name}.")
            written.append((temporary, name))
            # mkstemp makes the file private; the report is an ordinary file.
            os.chmod(temporary, 0o666 & ~umask)
            with open(handle, "w", encoding="utf-8") as file:
                file.write(text)
        for temporary, name in written:
            os.replace(temporary, os.path.join(out_dir, name))
    finally:
        for temporary, _ in written:
            if os.path.exists(temporary):
                os.remove(temporary)


if __name__ == "__main__":
    main()
