"""Plays the live Vantor strategy on a record of a table's results, session after session.

The demo's simulated table takes its numbers from the record instead of its
random generator; each session is a real call of Vantor_Strategy with a fresh
balance, and the next starts on the spins that follow, until the record runs
out.  The built modules must be importable:

    PYTHONPATH=build-demo/modules python3.12 demo/backtest.py RECORD [options]

The record holds one result from 0 to 36 per line, or several separated by
commas or white space; lines starting with # are comments.  Its first 13
results are on the table's screen when the first session sits down.  It is
read as a stream, twice: checked whole before a spin is played, then played;
and each session goes to the output files as it ends, so that a record of any
length plays in the same memory.
"""

import argparse
import codecs
import contextlib
import csv
import importlib
import json
import os
import re
import shutil
import stat
import sys
import tempfile
import time
from collections import deque
from dataclasses import asdict, astuple, dataclass, fields

DEMO_DIR = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, DEMO_DIR)

import Rovanti  # noqa: E402
from chip_plans import to_cents  # noqa: E402
from fast_clock import FastClock  # noqa: E402
from host_recorder import HostRecorder  # noqa: E402
from ladder_story import LadderWatch, session_stop  # noqa: E402
from run_demo import (TO_ADDR, VERSION, add_session_options, positive_amount,  # noqa: E402
                      require_built, whole_cents)
from svg_chart import (LOST_LADDER_LEGEND, RUNNING_TOTAL_COLOR, Bar, Chart, Outline,  # noqa: E402
                       render_svg, session_levels)

HISTORY = 13
TABLE = "Recorded table"
REPORT_FILE = "backtest_report.txt"
JSON_FILE = "backtest.json"
CSV_FILE = "backtest_sessions.csv"
CHART_FILE = "backtest_balance.svg"
OUTPUT_FILES = (REPORT_FILE, JSON_FILE, CSV_FILE, CHART_FILE)
UNFINISHED = "Unfinished"
RESULTS = ("won", "lost", "table limit", "tied", "unfinished")
RESULT_COLORS = {"won": "#1e8449", "lost": "#c0392b", "table limit": "#d68910",
                 "tied": "#555555", "unfinished": "#9b59b6"}
# Above this many sessions the chart draws one bar a session, not its spins.
DETAILED_SESSIONS = 40
# Above this many bars, each two neighbours merge into one.
BARS = 1024
# A record is read in chunks of this many bytes; a line longer than
# MAX_LINE is refused, as a file that is not a record (or has no line ends).
CHUNK = 1 << 16
MAX_LINE = 1 << 20
_WHOLE_NUMBER = re.compile(r"[+-]?[0-9]+")
_SEPARATORS = re.compile(r"[,\s]+")


class RecordError(Exception):
    """A record that cannot be played, with its file name and line number."""


class RecordEnded(Exception):
    """The table needs a result the record does not have: the session cannot go on."""


@dataclass
class Record:
    """A record that passed the check: its file, results and lines."""
    path: str
    results: int
    lines: int

    def numbers(self):
        """The record's results with the line of each, read again from the file."""
        with _open_record(self.path) as file:
            yield from RecordReader(file, self.path)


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
    try:
        record = read_record(args.record)
        # Before anything plays: a folder that cannot take the report would lose the run.
        outputs = Outputs(args.out, OUTPUT_FILES)
    except RecordError as error:
        sys.exit(f"backtest: {error}")
    except OSError as error:
        sys.exit(f"backtest: cannot write the report to {args.out}: {error.strerror}")
    try:
        with outputs:
            # Under another interpreter this stops, and the folder made goes again.
            require_built("Vantor")
            vantor = importlib.import_module("Vantor")
            progress = Progress(record.results - HISTORY, sys.stderr)
            started = time.perf_counter()
            tally = Tally(args)
            writer = ReportWriter(outputs, report_head(record, args))
            for session in play_sessions(vantor, record, args, progress, tally):
                writer.add(session)
            progress.done()
            seconds = time.perf_counter() - started
            report = writer.finish(tally.totals())
            outputs[CHART_FILE].write(render_svg(balance_chart(report, tally)))
    except RecordError as error:
        # The record changed since it was checked.
        sys.exit(f"backtest: {error}")
    with open(os.path.join(args.out, REPORT_FILE), encoding="utf-8") as file:
        shutil.copyfileobj(file, sys.stdout)
    print(f"\nPlayed {tally.spins} spins in {seconds:.1f} s. Report, JSON, CSV and chart in "
          f"{os.path.abspath(args.out)}: {', '.join(OUTPUT_FILES)}")


def parse_args(argv):
    """The options, each checked, and the output folder's path: all before anything plays."""
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("record", metavar="RECORD", help="file of recorded results")
    parser.add_argument("--base-unit", type=whole_cents, default=0.1,
                        help="stake of one unit, one of the table's chips (default: %(default)s)")
    add_session_options(parser)
    add_table_options(parser)
    parser.add_argument("--out", help="folder for the report, its JSON, CSV and chart (default: "
                                      "RECORD's name and -backtest, in the current folder)")
    args = parser.parse_args(argv)
    if to_cents(args.base_unit) not in map(to_cents, args.chips):
        parser.error(f"--base-unit must be one of the table's chips {list(args.chips)}")
    if args.out is None:
        args.out = os.path.splitext(os.path.basename(args.record))[0] + "-backtest"
    if os.path.exists(args.out) and not os.path.isdir(args.out):
        parser.error(f"--out {args.out} is a file, not a folder")
    return args


def add_table_options(parser):
    """The options of the recorded table, as the backtest and the odds take them."""
    parser.add_argument("--chips", type=_chip_list, default=Rovanti.DEFAULT_CHIPS,
                        help="the table's chips, comma-separated (default: "
                             f"{','.join(map(str, Rovanti.DEFAULT_CHIPS))})")
    parser.add_argument("--limits", type=_limit_list, default={},
                        help="the table's stake limits to change, as KIND=AMOUNT,... (default: "
                             + ",".join(f"{k}={v}" for k, v in Rovanti.DEFAULT_LIMITS.items())
                             + ")")
    parser.add_argument("--currency", default="EUR",
                        help="the table's currency (default: %(default)s)")


def _chip_list(text):
    try:
        return tuple(_table_amount(item, whole_cents) for item in text.split(","))
    except argparse.ArgumentTypeError as error:
        raise argparse.ArgumentTypeError(f"{error}; chips are positive amounts in whole cents, "
                                         "e.g. 0.1,0.5,1") from None


def _limit_list(text):
    limits = {}
    for item in text.split(","):
        kind, _, amount = item.partition("=")
        if kind.strip() not in Rovanti.LIMIT_KINDS:
            raise argparse.ArgumentTypeError(
                f"{kind.strip()!r} is not a limit kind: {', '.join(Rovanti.LIMIT_KINDS)}")
        try:
            limits[kind.strip()] = _table_amount(amount, positive_amount)
        except argparse.ArgumentTypeError as error:
            raise argparse.ArgumentTypeError(f"{kind.strip()}: {error}") from None
    return limits


def _table_amount(text, checked):
    value = checked(text)
    return int(value) if value.is_integer() else value


# The record.

def read_record(path):
    """The record, checked from its first line to its last without keeping it;
    RecordError for anything that cannot be played."""
    with _open_record(path) as file:
        results, lines = check_record(file, path)
        # The play reads it again.
        if not stat.S_ISREG(os.fstat(file.fileno()).st_mode):
            raise RecordError(f"{path}: not a regular file; save the record to a file first")
    return Record(path, results, lines)


@contextlib.contextmanager
def _open_record(path):
    try:
        file = open(path, "rb")
    except OSError as error:
        raise RecordError(f"{path}: cannot read the record: {error.strerror}") from None
    with file:
        yield file


def check_record(file, path):
    """How many results the record in the binary stream `file` holds, and its
    number of lines; RecordError at its first fault, however long it goes on."""
    reader = RecordReader(file, path)
    for _ in reader:
        pass
    end = f"{path}:{max(reader.line, 1)}"
    if not reader.results:
        raise RecordError(f"{end}: the record holds no results")
    if reader.results <= HISTORY:
        raise RecordError(f"{end}: the record ends after {reader.results} results, but the "
                          f"table needs {HISTORY} for its history and at least one more to play")
    return reader.results, reader.line


class RecordReader:
    """The results of a record in a binary stream, with the line of each, read
    chunk by chunk.  A line ends at \\n, \\r\\n or \\r, and at nothing else."""

    def __init__(self, file, path):
        self._file = file
        self.path = path
        self.line = 0  # the last line read
        self.results = 0  # the results read

    def __iter__(self):
        for text in self._lines():
            if text.lstrip().startswith("#"):
                continue
            for item in filter(None, _SEPARATORS.split(text)):
                number = self._result(item, text)
                self.results += 1
                yield number, self.line

    def _lines(self):
        pending = b""
        while chunk := self._file.read(CHUNK):
            pending += chunk
            # A \r at the end may be the first half of a \r\n.
            seen = pending[:-1] if pending.endswith(b"\r") else pending
            end = max(seen.rfind(b"\n"), seen.rfind(b"\r")) + 1
            # bytes.splitlines, unlike str's, splits at \n, \r\n and \r only.
            for line in pending[:end].splitlines():
                yield self._text(line)
            pending = pending[end:]
            if len(pending) > MAX_LINE:
                self._refuse_long_line(pending)
        if pending:
            yield self._text(pending)

    def _text(self, data):
        self.line += 1
        if self.line == 1 and data.startswith(codecs.BOM_UTF8):
            data = data[len(codecs.BOM_UTF8):]
        try:
            text = data.decode("utf-8")
        except UnicodeDecodeError:
            raise self._error("not a text file (UTF-8)") from None
        if "\0" in text:
            raise self._error("not a text file (it holds NUL bytes)")
        return text

    def _refuse_long_line(self, data):
        """A line without an end in sight: what it holds is told if it is not text."""
        self.line += 1
        try:
            data.decode("utf-8")
        except UnicodeDecodeError as error:
            # A chunk may end inside a character.
            if error.end < len(data):
                raise self._error("not a text file (UTF-8)") from None
        if b"\0" in data:
            raise self._error("not a text file (it holds NUL bytes)")
        raise self._error(f"a line longer than {MAX_LINE:,} bytes: a record has a line end "
                          "after one or a few results")

    def _result(self, item, text):
        if not _WHOLE_NUMBER.fullmatch(item):
            message = f"{_shown(item)} is not a number"
            if not self.results and any(c.isalpha() for c in text):
                message += "; a header line must start with # to be read as a comment"
            raise self._error(message)
        # A long run of digits is out of range, however many zeros lead it.
        number = int(item) if len(item) <= 20 else None
        if number is None or not 0 <= number <= 36:
            raise self._error(f"{_shown(item) if number is None else number} is outside 0 to 36")
        return number

    def _error(self, message):
        return RecordError(f"{self.path}:{self.line}: {message}")


def _shown(item):
    return repr(item) if len(item) <= 20 else repr(item[:20]) + "..."


class RecordedResults:
    """A draw for the table that hands out the record's results in order, and
    keeps the line of each until the spin that drew it is followed."""

    def __init__(self, numbers):
        self._numbers = iter(numbers)
        self.lines = deque()

    def __call__(self):
        for number, line in self._numbers:
            self.lines.append(line)
            return number
        raise RecordEnded


# Playing.

class BacktestHost(HostRecorder):
    """The demo host for a backtest: the table's calls pass through, the
    report's calls are kept here instead of written, sent or spoken, and the
    table's spins go to `follow` as they are read."""

    def __init__(self, host):
        super().__init__(host, echo=lambda text: None)
        self.follow = None

    def result_check(self, casino, table, i):
        result = self._host.result_check(casino, table, i)
        if i == 1:
            self.take_spins()
        return result

    def take_spins(self):
        spins = self._host.current_table().take_spins()
        if spins:
            self.follow(spins)

    def save_balance(self, series):
        """The table's own spins tell the story; the series is not needed."""

    def save_data(self, record):
        self.summary = list(record)

    def send_email(self, *args, **kwargs):
        """Nobody reads hundreds of session reports."""


def play_record(vantor, record, args, progress):
    """Plays the record session after session; returns the sessions and their tally."""
    tally = Tally(args)
    return list(play_sessions(vantor, record, args, progress, tally)), tally


def play_sessions(vantor, record, args, progress, tally):
    """Plays the record session after session, and yields each as it ends."""
    host = BacktestHost(Rovanti)
    with tempfile.TemporaryDirectory() as host_dir, contextlib.closing(
            record.numbers()) as numbers:
        # Only sleeps move this clock: the same record always plays the same.
        clock = FastClock(speed=0)
        draw = RecordedResults(numbers)
        Rovanti.configure(out_dir=host_dir, casino=args.casino, table=TABLE,
                          currency=args.currency, balance=args.balance, chips=args.chips,
                          limits=args.limits, plan=args.plan, clock=clock, light_seconds=0,
                          results=draw, history_size=HISTORY)
        table = Rovanti.current_table()
        draw.lines.clear()
        saved = vantor.time, vantor.Rovanti
        vantor.time, vantor.Rovanti = clock, host
        try:
            number = 0
            while True:
                number += 1
                session = SessionPlay(number, args, draw.lines, tally)
                host.follow = lambda spins: (session.follow(spins),
                                             progress.show(spins[-1].index))
                table.start_session(args.balance)
                host.summary = None
                try:
                    vantor.Vantor_Strategy(args.casino, TABLE, args.currency, args.base_unit,
                                           args.balance, args.goal, args.loss_limit,
                                           [args.mode], TO_ADDR, VERSION, False)
                except RecordEnded:
                    # The spin the last stake waited for is not in the record.
                    table.return_stakes()
                    host.take_spins()
                    if session.spins:
                        yield tally.add(session.finish(table.balance, None))
                    return
                host.take_spins()
                yield tally.add(session.finish(table.balance, host.summary))
        finally:
            vantor.time, vantor.Rovanti = saved


class SessionPlay:
    """One session's spins as the table plays them, folded into its figures."""

    def __init__(self, number, args, lines, tally):
        self.number = number
        self._args = args
        self._lines = lines
        self._tally = tally
        self._watch = LadderWatch(args.base_unit, args.balance, keep_plays=False)
        self.spins = 0
        self.first = self.first_line = self.last = self.last_line = None
        self.lost_ladders_at = []

    def follow(self, spins):
        for spin in spins:
            play = self._watch.follow(spin)
            position, line = HISTORY + spin.index, self._lines.popleft()
            if self.first is None:
                self.first, self.first_line = position, line
            self.last, self.last_line = position, line
            self.spins += 1
            if play.lost_ladder:
                self.lost_ladders_at.append(position)
            self._tally.follow(self, spin, play.lost_ladder)

    def finish(self, end_cents, summary):
        args, watch = self._args, self._watch
        start = round(args.balance, 2)
        end = end_cents / 100
        if summary is None:
            outcome, stopped_by, result, why = UNFINISHED, "end of record", "unfinished", (
                "the record ends before the session does")
            strategy_balance = None
        else:
            outcome, strategy_balance = summary[7], summary[6]
            stop = session_stop(strategy_balance, args, watch, Rovanti.table_limits())
            stopped_by, why = stop.reason, stop.text
            result = _result_of(outcome, stop.reason)
        return Session(
            number=self.number, first=self.first, last=self.last, first_line=self.first_line,
            last_line=self.last_line, spins=self.spins, stakes=watch.stakes, outcome=outcome,
            stopped_by=stopped_by, result=result, start_balance=start, end_balance=end,
            strategy_balance=strategy_balance, net=round(end - start, 2),
            largest_stake=watch.largest_stake / 100, deepest_step=watch.deepest_step,
            lost_ladders=watch.lost_ladders, lost_ladders_at=self.lost_ladders_at,
            longest_lost_run=watch.longest_lost_run, unforeseen_stakes=watch.unforeseen,
            why=why)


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


# The totals and the chart.

class Tally:
    """The totals of a backtest and what its chart draws, gathered spin by spin
    and session by session in memory that does not grow with the record."""

    def __init__(self, args):
        self.start = to_cents(round(args.balance, 2))
        self.spins = 0
        self.sessions = 0
        self.counts = dict.fromkeys(RESULTS, 0)
        self.stakes = 0
        self.net = 0  # cents, as every total here
        self.net_finished = 0
        self.lost_ladders = 0
        self.streak, self.streak_session = -1, None
        self.largest_stake = 0
        self.unforeseen = 0
        self.mismatches = 0
        # The running net result over all sessions, its high so far and its largest fall.
        self._offset = self._peak = self.worst_drawdown = 0
        self.worst_drawdown_at = None
        # The chart: each session's balance while there are few, else one bar a
        # session; and the running net result at each session's end.
        self.detailed = []  # (first position, Outline of balances, lost-ladder markers)
        self.bars = []
        self.bar_width = 1  # sessions a bar stands for
        self._in_last_bar = 0
        self.running_total = Outline()
        # The session's lowest and highest balance so far, in cents.
        self._low = self._high = self.start

    def follow(self, session, spin, lost_ladder):
        self.spins += 1
        running = self._offset + spin.balance - self.start
        self._peak = max(self._peak, running)
        if self._peak - running > self.worst_drawdown:
            self.worst_drawdown, self.worst_drawdown_at = self._peak - running, HISTORY + spin.index
        if session.number <= DETAILED_SESSIONS:
            if session.spins == 1:
                self.detailed.append((session.first, Outline(), []))
            _, balances, markers = self.detailed[-1]
            balances.add(HISTORY + spin.index, spin.balance / 100)
            if lost_ladder:
                markers.append((HISTORY + spin.index, spin.balance / 100))
        if session.spins == 1:
            self._low = self._high = self.start
        self._low, self._high = min(self._low, spin.balance), max(self._high, spin.balance)

    def add(self, session):
        """Counts a finished or cut-short session; returns it."""
        self.sessions += 1
        if self.sessions > DETAILED_SESSIONS:
            self.detailed = []
        self.counts[session.result] += 1
        net = to_cents(session.end_balance) - self.start
        self._offset += net
        self.net += net
        if session.result != "unfinished":
            self.net_finished += net
        self.stakes += session.stakes
        self.lost_ladders += session.lost_ladders
        if session.longest_lost_run > self.streak:
            self.streak, self.streak_session = session.longest_lost_run, session.number
        self.largest_stake = max(self.largest_stake, to_cents(session.largest_stake))
        self.unforeseen += session.unforeseen_stakes
        self.mismatches += session.strategy_balance is not None and to_cents(
            session.strategy_balance) != to_cents(session.end_balance)
        self._add_bar(Bar(session.first, self._low / 100, self._high / 100,
                          session.end_balance, RESULT_COLORS[session.result]))
        self.running_total.add(session.last, self._offset / 100)
        return session

    def _add_bar(self, bar):
        if self.bars and self._in_last_bar < self.bar_width:
            self.bars[-1] = _merged_bar(self.bars[-1], bar)
            self._in_last_bar += 1
            return
        self.bars.append(bar)
        self._in_last_bar = 1
        if len(self.bars) > BARS:
            self.bars = [_merged_bar(a, b) for a, b in zip(self.bars[:-1:2], self.bars[1::2])
                         ] + self.bars[-1:]
            self.bar_width *= 2

    def totals(self):
        finished = self.sessions - self.counts["unfinished"]
        return {
            "sessions": self.sessions,
            **self.counts,
            "spins": self.spins,
            "stakes": self.stakes,
            "net": self.net / 100,
            "net_finished": self.net_finished / 100,
            "worst_drawdown": self.worst_drawdown / 100,
            "worst_drawdown_at": self.worst_drawdown_at,
            "lost_ladders": self.lost_ladders,
            "longest_lost_ladder_streak": self.streak,
            "longest_lost_ladder_streak_session": self.streak_session,
            "largest_stake": self.largest_stake / 100,
            "unforeseen_stakes": self.unforeseen,
            "strategy_table_mismatches": self.mismatches,
            # Of the finished sessions: the unfinished one did not get to its end.
            "win_rate": round(self.counts["won"] / finished, 4) if finished else None,
            "average_net": round(self.net_finished / finished / 100, 2) if finished else None,
        }


def _merged_bar(a, b):
    """Two neighbouring sessions' bars as one: its end and colour are the later's."""
    return Bar(a.x, min(a.low, b.low), max(a.high, b.high), b.end, b.color)


# The report.

def report_head(record, args):
    """What the report says before its sessions: the record and the settings."""
    return {
        "record": record.path,
        "results": record.results,
        "history": HISTORY,
        "settings": {"casino": args.casino, "table": TABLE, "currency": args.currency,
                     "base_unit": args.base_unit, "balance": args.balance, "goal": args.goal,
                     "loss_limit": args.loss_limit, "mode": args.mode, "plan": args.plan,
                     "chips": list(args.chips),
                     "limits": {**Rovanti.DEFAULT_LIMITS, **args.limits}},
    }


def build_report(record, args, sessions, tally):
    """Sessions and totals as plain data, as the JSON file holds them."""
    return {**report_head(record, args), "sessions": [asdict(s) for s in sessions],
            "totals": tally.totals()}


class ReportWriter:
    """Writes the report, its JSON and its CSV to `outputs` session by session,
    so that no session stays in memory once it is written."""

    def __init__(self, outputs, head):
        self._outputs = outputs
        self._head = head
        self._sessions = 0
        outputs[REPORT_FILE].write(report_text_head(head))
        text = json.dumps({**head, "sessions": []}, indent=2)
        # Up to the sessions' opening bracket; json.dumps would write the rest alike.
        outputs[JSON_FILE].write(text[:-len("]\n}")])
        self._csv = csv.writer(outputs[CSV_FILE], lineterminator="\n")
        self._csv.writerow(CSV_COLUMNS)

    def add(self, session):
        self._sessions += 1
        entry = asdict(session)
        self._outputs[REPORT_FILE].write(session_line(entry) + "\n")
        self._outputs[JSON_FILE].write(("\n" if self._sessions == 1 else ",\n") + "    "
                                       + json.dumps(entry, indent=2).replace("\n", "\n    "))
        self._csv.writerow(csv_row(session))

    def finish(self, totals):
        """Writes the totals; returns the report without its sessions."""
        report = {**self._head, "sessions": [], "totals": totals}
        self._outputs[REPORT_FILE].write(report_text_foot(report))
        tail = json.dumps({"totals": totals}, indent=2)
        self._outputs[JSON_FILE].write(("\n  ]," if self._sessions else "],") + tail[1:]
                                       + "\n")
        return report


CSV_COLUMNS = [field.name for field in fields(Session)]


def csv_row(session):
    """A session as a CSV row; the positions of its lost ladders separated by blanks."""
    return [" ".join(map(str, value)) if isinstance(value, list) else value
            for value in astuple(session)]


def report_text_head(report):
    s, c = report["settings"], report["settings"]["currency"]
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
    return "\n".join(lines) + "\n"


def session_line(x):
    return (f"{x['number']:>4}  {x['first']:>6}-{x['last']:<6}  {x['spins']:>5}  "
            f"{x['stakes']:>6}  {x['outcome']:<11}  {x['stopped_by']:<13}  "
            f"{x['start_balance']:>8.2f}  {x['end_balance']:>8.2f}  {x['net']:>+8.2f}  "
            f"{x['largest_stake']:>7.2f}  {x['deepest_step']:>4}  {x['lost_ladders']:>4}")


def report_text_foot(report):
    t, c = report["totals"], report["settings"]["currency"]
    at = f" (at result {t['worst_drawdown_at']})" if t["worst_drawdown_at"] else ""
    finished = t["sessions"] - t["unfinished"]
    lines = [
        "",
        "Columns: results = the session's first and last result in the record; step = the",
        "deepest ladder step it staked on (1 even chance ... 7 single number); lost = ladders",
        "lost to the end (each raises the stakes five times). The strategy names a stop at the",
        'loss limit "Table Limit"; "stopped by" tells it from a stake over the table\'s limit.',
        "",
        f"Sessions: {t['sessions']}: {t['won']} won at the goal, {t['lost']} lost at the loss "
        f"limit (the strategy names them \"Table Limit\"), {t['table limit']} stopped by the "
        f"table limit, {t['tied']} tied, {t['unfinished']} unfinished (the record ends first)",
    ]
    if finished:
        lines.append(f"Win rate: {t['won']} of {finished} finished sessions reached the goal "
                     f"({100 * t['win_rate']:.1f}%); average net {t['average_net']:+.2f} {c} "
                     "per finished session")
    lines += [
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


def balance_chart(report, tally):
    """Each session's balance, or for a long record one bar a session, and the running total."""
    s, t = report["settings"], report["totals"]
    start = round(s["balance"], 2)
    chart = Chart(
        title=f"Backtest of {os.path.basename(report['record'])} at {s['casino']}: "
              f"{t['sessions']} sessions, net {t['net']:+.2f} {s['currency']}",
        subtitle=f"{t['won']} won, {t['lost']} lost at the loss limit, {t['table limit']} "
                 f"table limit, {t['tied']} tied, {t['unfinished']} unfinished; base unit "
                 f"{s['base_unit']}, mode {s['mode']}",
        x_label="result in the record", currency=s["currency"], stretches=[],
        levels=session_levels(s["balance"], s["goal"], s["loss_limit"], s["currency"]))
    chart.running_total = [(HISTORY, 0)] + tally.running_total.points()
    running_legend = ("dot", RUNNING_TOTAL_COLOR, "dashed: net so far (right)")
    if not tally.detailed:
        chart.bars = tally.bars
        chart.legend = [("dot", RESULT_COLORS[result], f"{result} ({t[result]})")
                        for result in RESULTS if t[result]]
        # A bar of many sessions has the last one's dot.
        bar = ("bar: a session's lowest to highest balance" if tally.bar_width == 1 else
               f"bar: lowest to highest of {tally.bar_width} sessions")
        chart.legend += [("dot", "#9cb8d6", bar), running_legend]
        return chart
    for first, balances, markers in tally.detailed:
        chart.stretches.append([(first - 1, start)] + balances.points())
        chart.markers += markers
    chart.boundaries = [first - 1 for first, _, _ in tally.detailed[1:]]
    chart.legend = [("dot", "#b9b9b9", "gray line: a new session starts"), running_legend]
    if chart.markers:
        chart.legend.append(("ring", "#c0392b", LOST_LADDER_LEGEND))
    return chart


class Outputs:
    """Files in a folder, each written whole or not at all: each goes to a
    temporary file first, and all take their names only once all are written.
    The folder, if made for them, goes again when they are not written."""

    def __init__(self, folder, names):
        self._folder = folder
        self._made = not os.path.isdir(folder)
        os.makedirs(folder, exist_ok=True)
        umask = os.umask(0)
        os.umask(umask)
        self._files = {}
        try:
            for name in names:
                handle, temporary = tempfile.mkstemp(dir=folder, prefix=f".{name}.")
                self._files[name] = (temporary, open(handle, "w", encoding="utf-8"))
                # mkstemp makes the file private; the report is an ordinary file.
                os.chmod(temporary, 0o666 & ~umask)
        except BaseException:
            self._discard()
            raise

    def __getitem__(self, name):
        return self._files[name][1]

    def __enter__(self):
        return self

    def __exit__(self, kind, value, trace):
        try:
            for _, file in self._files.values():
                file.close()
            if kind is None:
                for name, (temporary, _) in self._files.items():
                    os.replace(temporary, os.path.join(self._folder, name))
        finally:
            self._discard()

    def _discard(self):
        for temporary, file in self._files.values():
            file.close()
            if os.path.exists(temporary):
                os.remove(temporary)
        if self._made and not os.listdir(self._folder):
            os.rmdir(self._folder)


if __name__ == "__main__":
    main()
