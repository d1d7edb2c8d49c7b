"""The live strategy's own odds: its sessions played natively by the lab, Vantor_lab.

The lab plays the same sessions as Vantor_Strategy at the demo's table (the
backtest's table: its chips, chip plans, limits and clock), a thousand times
faster.  It plays them on a seeded wheel of its own, each session at a fresh
table, or on a record of a real table's results, session after session as
the backtest does.  The built modules must be importable:

    PYTHONPATH=build/modules python3.12 demo/odds.py [options]
    PYTHONPATH=build/modules python3.12 demo/odds.py --record RECORD [options]

--goal, --loss-limit and --base-unit each take one value, a list (10,20,30)
or a range FIRST:LAST:STEP (10:50:10); every combination is one setting.
"""

import argparse
import array
import csv
import importlib
import io
import json
import math
import os
import sys
import time

DEMO_DIR = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, DEMO_DIR)

import Rovanti  # noqa: E402
import backtest  # noqa: E402
from backtest import HISTORY, TABLE, Outputs, RecordError, add_table_options  # noqa: E402
from chip_plans import to_cents  # noqa: E402
from ladder_story import why_stopped  # noqa: E402
from run_demo import add_session_options, require_built, whole_cents  # noqa: E402

REPORT_FILE = "odds_report.txt"
JSON_FILE = "odds.json"
CSV_FILE = "odds.csv"
HISTOGRAM_FILE = "odds_nets.svg"
HEATMAP_FILE = "odds_grid.svg"
STOPS = ("goal", "loss limit", "table limit", "not placed", "unfinished")
OUTCOMES = ("Won", "Lost", "Tied", "Table Limit", "Unfinished")
QUANTILES = (0.01, 0.05, 0.25, 0.5, 0.75, 0.95, 0.99)
HISTOGRAM_BINS = 24
Z95 = 1.959963984540054


def main(argv=None):
    args = parse_args(argv)
    require_built("Vantor_lab")
    lab = importlib.import_module("Vantor_lab")
    record = None
    if args.record:
        try:
            record = read_record(args.record)
        except RecordError as error:
            sys.exit(f"odds: {error}")
    progress = Progress(sys.stderr)
    started = time.perf_counter()
    report = play(lab, args, record, progress)
    progress.done()
    seconds = time.perf_counter() - started
    text = report_text(report)
    files = {REPORT_FILE: text, JSON_FILE: json.dumps(report, indent=2) + "\n",
             CSV_FILE: csv_text(report), HISTOGRAM_FILE: histogram_svg(report)}
    if heatmap_axes(report):
        files[HEATMAP_FILE] = heatmap_svg(report)
    write_outputs(args.out, files)
    print(text, end="")
    spins = sum(r["spins"]["total"] for r in report["odds"])
    print(f"\nPlayed {spins:,} spins in {seconds:.2f} s. Files in {os.path.abspath(args.out)}: "
          + ", ".join(files))


# Options.

def parse_args(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--base-unit", type=_grid(whole_cents), default=[0.1],
                        help="stake of one unit, one of the table's chips (default: 0.1)")
    add_session_options(parser)
    # The session's goal and loss limit may each be a grid.
    for action in parser._actions:
        if action.dest in ("goal", "loss_limit"):
            action.type, action.default = _grid(action.type), [action.default]
            action.help += "; a list a,b,c or a range FIRST:LAST:STEP makes a grid"
    add_table_options(parser)
    source = parser.add_mutually_exclusive_group()
    source.add_argument("--record", help="play this record of results instead of the wheel")
    source.add_argument("--sessions", type=_positive_int, default=10000,
                        help="sessions per setting on the lab's wheel (default: %(default)s)")
    parser.add_argument("--seed", type=int, default=7,
                        help="seed of the lab's wheel (default: %(default)s)")
    parser.add_argument("--max-spins", type=_positive_int, default=100000,
                        help="spins after which a session on the wheel counts as unfinished "
                             "(default: %(default)s)")
    parser.add_argument("--threads", type=_positive_int, default=os.cpu_count() or 1,
                        help="native threads for the wheel (default: this machine's cores)")
    parser.add_argument("--out", default="odds",
                        help="folder for the report, JSON, CSV and charts (default: %(default)s)")
    args = parser.parse_args(argv)
    if args.record is not None:
        args.sessions = None
    chips = set(map(to_cents, args.chips))
    for unit in args.base_unit:
        if to_cents(unit) not in chips:
            parser.error(f"--base-unit {unit} is not one of the table's chips {list(args.chips)}")
    if os.path.exists(args.out) and not os.path.isdir(args.out):
        parser.error(f"--out {args.out} is not a folder")
    return args


def _grid(convert):
    """A type for one value, a comma-separated list or a range FIRST:LAST:STEP."""
    def parse(text):
        if ":" in text:
            parts = text.split(":")
            if len(parts) != 3:
                raise argparse.ArgumentTypeError(f"{text!r}: a range is FIRST:LAST:STEP")
            first, last, step = (float(convert(part)) for part in parts)
            if not step > 0 or not last >= first:
                raise argparse.ArgumentTypeError(f"{text!r}: a range needs FIRST <= LAST and "
                                                 "a positive STEP")
            count = int(math.floor((last - first) / step + 1e-9)) + 1
            return [round(first + i * step, 2) for i in range(count)]
        return [convert(item) for item in text.split(",")]
    parse.__name__ = getattr(convert, "__name__", "value")
    return parse


def _positive_int(text):
    value = int(text)
    if value <= 0:
        raise argparse.ArgumentTypeError(f"{text!r} is not a positive whole number")
    return value


def settings_grid(args):
    """Every combination of base unit, goal and loss limit, base unit outermost."""
    limits = {**Rovanti.DEFAULT_LIMITS, **args.limits}
    return [{"base_unit": unit, "balance": args.balance, "goal": goal, "loss_limit": loss,
             "mode": args.mode, "plan": args.plan, "casino": args.casino,
             "chips": [to_cents(chip) for chip in args.chips],
             "limits": [limits[kind] for kind in Rovanti.LIMIT_KINDS]}
            for unit in args.base_unit for goal in args.goal for loss in args.loss_limit]


# The record.

class Record:
    def __init__(self, path, numbers, lines):
        self.path, self.numbers, self.lines = path, numbers, lines


def read_record(path):
    """The record's results as bytes and the line of each, as the backtest reads
    and checks it."""
    numbers, lines = bytearray(), array.array("q")
    for number, line in backtest.read_record(path).numbers():
        numbers.append(number)
        lines.append(line)
    return Record(path, bytes(numbers), lines)


def write_outputs(folder, files):
    """Each of `files` (name: text) written whole into `folder`, or none."""
    with Outputs(folder, files) as outputs:
        for name, text in files.items():
            outputs[name].write(text)


# Playing.

def play(lab, args, record, progress):
    grid = settings_grid(args)
    if record is None:
        played = lab.play_wheel(grid, args.sessions, args.seed, args.max_spins, args.threads,
                                progress.show)
        odds = [setting_odds(setting, *wheel_columns(columns))
                for setting, columns in zip(grid, played)]
        sessions = []
    else:
        odds, sessions = [], []
        for number, setting in enumerate(grid):
            entries = record_sessions(lab, record, setting, progress)
            odds.append(setting_odds(setting, *entry_columns(entries)))
            for entry in entries:
                if len(grid) > 1:
                    entry["setting"] = number
                sessions.append(entry)
    common = {key: value for key, value in grid[0].items()
              if key not in ("base_unit", "goal", "loss_limit")}
    common.update(currency=args.currency, table=TABLE, chips=list(args.chips),
                  limits=dict(zip(Rovanti.LIMIT_KINDS, grid[0]["limits"])),
                  base_unit=args.base_unit, goal=args.goal, loss_limit=args.loss_limit)
    if record is None:
        common.update(wheel="Vantor_lab's own (xoshiro256**)", seed=args.seed,
                      sessions=args.sessions, max_spins=args.max_spins)
    else:
        common.update(record=record.path, results=len(record.numbers), history=HISTORY)
    return {"settings": common, "sessions": sessions, "totals": totals(odds), "odds": odds}


def record_sessions(lab, record, setting, progress):
    """The lab's sessions on the record, each with the backtest's fields."""
    start = round(setting["balance"], 2)
    limits = dict(zip(Rovanti.LIMIT_KINDS, setting["limits"]))
    entries = []
    for number, s in enumerate(lab.play_record(record.numbers, setting, progress.show), 1):
        first, last = HISTORY + s["first_spin"] + 1, HISTORY + s["first_spin"] + s["spins"]
        end = s["end_cents"] / 100
        if s["outcome"] is None:
            outcome, result, why = "Unfinished", "unfinished", (
                "the record ends before the session does")
        else:
            outcome = s["outcome"]
            result = outcome.lower()
            if outcome == "Table Limit":
                result = "lost" if s["stopped_by"] == "loss limit" else "table limit"
            why = why_stopped(s["strategy_balance"], start, round(setting["goal"], 2),
                              round(setting["loss_limit"], 2), _Ladder(setting, s),
                              limits).text
        entries.append({
            "number": number, "first": first, "last": last,
            "first_line": record.lines[first - 1], "last_line": record.lines[last - 1],
            "spins": s["spins"], "stakes": s["stakes"], "outcome": outcome,
            "stopped_by": s["stopped_by"], "result": result, "start_balance": start,
            "end_balance": end, "strategy_balance": s["strategy_balance"],
            "net": round(end - start, 2), "largest_stake": s["largest_stake"] / 100,
            "deepest_step": s["deepest_step"], "lost_ladders": s["lost_ladders"],
            "lost_ladders_at": [HISTORY + spin for spin in s["lost_ladders_at"]],
            "longest_lost_run": s["longest_lost_run"],
            "unforeseen_stakes": s["unforeseen_stakes"], "why": why,
            "drawdown": s["drawdown"] / 100})
    return entries


class _Ladder:
    """The ladder as the table saw it at a session's end, for the words of its stop."""

    def __init__(self, setting, session):
        self._stake = round(setting["base_unit"] * session["next_level"], 2)
        self.stage = session["next_step"]

    def next_stake(self):
        return self._stake


def wheel_columns(columns):
    stops, outcomes, nets, spins, drawdowns = columns
    return (list(stops), list(outcomes), array.array("q", nets), array.array("q", spins),
            array.array("q", drawdowns))


def entry_columns(entries):
    stop_codes = {name: code for code, name in enumerate(STOPS)}
    stop_codes["end of record"] = stop_codes["unfinished"]
    return ([stop_codes[e["stopped_by"]] for e in entries],
            [OUTCOMES.index(e["outcome"]) for e in entries],
            [round(e["net"] * 100) for e in entries], [e["spins"] for e in entries],
            [round(e["drawdown"] * 100) for e in entries])


# Figures.

def setting_odds(setting, stops, outcomes, nets, spins, drawdowns):
    """The figures of one setting, from its sessions' ends, nets, spins and drawdowns (cents)."""
    n = len(stops)
    reached = sum(code == 0 for code in stops)
    total_spins = sum(spins)
    low, high = wilson(reached, n)
    sorted_nets = sorted(nets)
    return {
        "base_unit": setting["base_unit"], "goal": setting["goal"],
        "loss_limit": setting["loss_limit"], "sessions": n,
        "reach_goal": reached / n if n else None,
        "reach_goal_95": [low, high],
        "ends": {name: sum(code == i for code in stops) for i, name in enumerate(STOPS)},
        "tied": sum(code == 2 for code in outcomes),
        "net_per_session": sum(nets) / n / 100 if n else None,
        "net_per_100_spins": 100 * sum(nets) / total_spins / 100 if total_spins else None,
        "net_quantiles": {f"{q:g}": quantile(sorted_nets, q) / 100 for q in QUANTILES},
        "net_min": sorted_nets[0] / 100 if n else None,
        "net_max": sorted_nets[-1] / 100 if n else None,
        "net_histogram": histogram(sorted_nets),
        "drawdown_quantiles": {f"{q:g}": quantile(sorted(drawdowns), q) / 100
                               for q in (0.5, 0.9, 0.99, 1.0)},
        "spins": {"total": total_spins, "mean": total_spins / n if n else None,
                  **{f"q{q:g}": quantile(sorted(spins), q) for q in (0.5, 0.9, 0.99)}},
    }


def wilson(k, n):
    """The 95% Wilson score interval of a share of k in n."""
    if n == 0:
        return [0.0, 1.0]
    p, z2 = k / n, Z95 * Z95
    centre = (p + z2 / (2 * n)) / (1 + z2 / n)
    half = Z95 * math.sqrt(p * (1 - p) / n + z2 / (4 * n * n)) / (1 + z2 / n)
    return [max(0.0, centre - half), min(1.0, centre + half)]


def quantile(sorted_values, q):
    """The nearest-rank quantile; 0 for no values."""
    if not sorted_values:
        return 0
    return sorted_values[min(len(sorted_values) - 1, max(0, math.ceil(q * len(sorted_values)) - 1))]


def histogram(sorted_cents):
    """Equal-width bins over the nets: [{"from", "to", "sessions"}], amounts in money."""
    if not sorted_cents:
        return []
    lo, hi = sorted_cents[0], sorted_cents[-1]
    width = max(1, math.ceil((hi - lo + 1) / HISTOGRAM_BINS))
    counts = [0] * HISTOGRAM_BINS
    for value in sorted_cents:
        counts[min(HISTOGRAM_BINS - 1, (value - lo) // width)] += 1
    return [{"from": (lo + i * width) / 100, "to": (lo + (i + 1) * width) / 100,
             "sessions": count} for i, count in enumerate(counts) if lo + i * width <= hi]


def totals(odds):
    return {"settings": len(odds), "sessions": sum(o["sessions"] for o in odds),
            "spins": sum(o["spins"]["total"] for o in odds),
            **{name: sum(o["ends"][name] for o in odds) for name in STOPS},
            "tied": sum(o["tied"] for o in odds)}


# Outputs.

def report_text(report):
    s, c = report["settings"], report["settings"]["currency"]
    source = (f"record {s['record']} ({s['results']} results, the first {s['history']} as "
              "the table's history), sessions one after another"
              if "record" in s else
              f"the lab's wheel, seed {s['seed']}, {s['sessions']:,} sessions per setting, each "
              f"at a fresh table")
    lines = [
        f"Live odds of Vantor_Strategy at {s['casino']}, on {source}",
        f"Balance {s['balance']}, mode {s['mode']}, plan {s['plan']}, chips "
        f"{','.join(map(str, s['chips']))}; amounts in {c}",
        "",
        f"{'unit':>6} {'goal':>8} {'loss':>8}  {'reach goal':>10} {'95% interval':>15}  "
        f"{'loss lim':>8} {'tbl lim':>7} {'not pl':>6} {'unfin':>5}  {'net/sess':>9} "
        f"{'net/100':>8}  {'net 5%':>8} {'median':>8} {'net 95%':>8}  {'dd 90%':>8}  "
        f"{'spins':>7}",
    ]
    for o in report["odds"]:
        n, e, q = o["sessions"], o["ends"], o["net_quantiles"]
        lines.append(
            f"{o['base_unit']:>6g} {o['goal']:>8g} {o['loss_limit']:>8g}  "
            f"{100 * o['reach_goal']:>9.2f}% {100 * o['reach_goal_95'][0]:>6.2f}-"
            f"{100 * o['reach_goal_95'][1]:<6.2f}%  "
            f"{100 * e['loss limit'] / n:>7.2f}% {100 * e['table limit'] / n:>6.2f}% "
            f"{100 * e['not placed'] / n:>5.2f}% {100 * e['unfinished'] / n:>4.1f}%  "
            f"{o['net_per_session']:>+9.2f} {o['net_per_100_spins'] or 0:>+8.2f}  "
            f"{q['0.05']:>+8.2f} {q['0.5']:>+8.2f} {q['0.95']:>+8.2f}  "
            f"{o['drawdown_quantiles']['0.9']:>8.2f}  {o['spins']['mean']:>7.1f}")
    lines += [
        "",
        "reach goal: the share of sessions that reach the goal, with its 95% (Wilson) interval.",
        "loss lim: sessions stopped at the loss limit (the strategy names them \"Table Limit\"),",
        "also by a next stake that would cross it; tbl lim: the next stake is over the table's",
        "limit; not pl: a stake could not be placed; unfin: the record (or --max-spins) ended",
        "first. net/sess and net/100: the table's net result per session and per 100 spins.",
        "net 5%, median, net 95%: a session's net at those quantiles; dd 90%: the largest fall",
        "of a session's balance from its high before, at 90% of sessions; spins: per session.",
    ]
    return "\n".join(lines) + "\n"


def csv_text(report):
    out = io.StringIO()
    writer = csv.writer(out, lineterminator="\n")
    writer.writerow(["base_unit", "goal", "loss_limit", "sessions", "reach_goal",
                     "reach_goal_low", "reach_goal_high", *STOPS, "tied", "net_per_session",
                     "net_per_100_spins", *(f"net_q{q:g}" for q in QUANTILES),
                     "drawdown_q0.5", "drawdown_q0.9", "drawdown_q0.99", "spins_mean"])
    for o in report["odds"]:
        writer.writerow([o["base_unit"], o["goal"], o["loss_limit"], o["sessions"],
                         o["reach_goal"], *o["reach_goal_95"],
                         *(o["ends"][name] for name in STOPS), o["tied"], o["net_per_session"],
                         o["net_per_100_spins"], *(o["net_quantiles"][f"{q:g}"] for q in QUANTILES),
                         *(o["drawdown_quantiles"][k] for k in ("0.5", "0.9", "0.99")),
                         o["spins"]["mean"]])
    return out.getvalue()


def _svg(width, height, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}" font-family="sans-serif" font-size="12">\n'
            f'<rect width="{width}" height="{height}" fill="white"/>\n' + "".join(body)
            + "</svg>\n")


def _escape(text):
    return str(text).replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def histogram_svg(report):
    """The nets of the first setting's sessions, one bar a bin."""
    o, c = report["odds"][0], report["settings"]["currency"]
    bins = o["net_histogram"]
    width, height, left, top, plot_h = 720, 360, 60, 40, 260
    most = max((b["sessions"] for b in bins), default=1) or 1
    bar_w = (width - left - 20) / max(1, len(bins))
    body = [f'<text x="{width / 2}" y="20" text-anchor="middle" font-size="14">'
            f'{_escape(f"Net per session: base unit {o["base_unit"]:g}, goal {o["goal"]:g}, loss limit {o["loss_limit"]:g} ({o["sessions"]:,} sessions)")}</text>\n']
    for i, b in enumerate(bins):
        h = plot_h * b["sessions"] / most
        colour = "#1e8449" if b["from"] >= 0 else "#c0392b"
        body.append(f'<rect x="{left + i * bar_w:.1f}" y="{top + plot_h - h:.1f}" '
                    f'width="{max(1.0, bar_w - 2):.1f}" height="{h:.1f}" fill="{colour}">'
                    f'<title>{b["from"]:.2f} to {b["to"]:.2f} {c}: {b["sessions"]}</title></rect>\n')
    for i in (0, len(bins) // 2, len(bins) - 1) if bins else ():
        body.append(f'<text x="{left + (i + 0.5) * bar_w:.1f}" y="{top + plot_h + 16}" '
                    f'text-anchor="middle">{bins[i]["from"]:+.2f}</text>\n')
    body.append(f'<text x="{left}" y="{top + plot_h + 40}">net of a session in {c}; '
                f'bar height: sessions (most {most:,})</text>\n')
    return _svg(width, height, body)


def heatmap_axes(report):
    """The grid's two axes that vary (goal and loss limit first), or None."""
    varying = [key for key in ("goal", "loss_limit", "base_unit")
               if len({o[key] for o in report["odds"]}) > 1]
    return varying[:2] if len(varying) >= 2 else None


def heatmap_svg(report):
    """The share reaching the goal over the grid's two varying settings."""
    x_key, y_key = heatmap_axes(report)
    xs = sorted({o[x_key] for o in report["odds"]})
    ys = sorted({o[y_key] for o in report["odds"]})
    cell, left, top = 36, 90, 50
    # Wide enough for the title, however small the grid.
    width, height = max(left + cell * len(xs) + 20, 560), top + cell * len(ys) + 50
    share = {}
    for o in report["odds"]:
        share.setdefault((o[x_key], o[y_key]), o["reach_goal"])
    body = [f'<text x="{width / 2}" y="20" text-anchor="middle" font-size="14">Share of sessions '
            f'reaching the goal, by {x_key.replace("_", " ")} and {y_key.replace("_", " ")}</text>\n']
    for j, y in enumerate(ys):
        body.append(f'<text x="{left - 6}" y="{top + j * cell + cell / 2 + 4}" '
                    f'text-anchor="end">{y:g}</text>\n')
        for i, x in enumerate(xs):
            p = share[(x, y)]
            red, green = int(200 * (1 - p)), int(60 + 140 * p)
            body.append(f'<rect x="{left + i * cell}" y="{top + j * cell}" width="{cell - 1}" '
                        f'height="{cell - 1}" fill="rgb({red},{green},70)"><title>'
                        f'{x_key} {x:g}, {y_key} {y:g}: {100 * p:.1f}%</title></rect>\n'
                        f'<text x="{left + i * cell + cell / 2}" y="{top + j * cell + cell / 2 + 4}" '
                        f'text-anchor="middle" font-size="10" fill="white">{100 * p:.0f}</text>\n')
    for i, x in enumerate(xs):
        body.append(f'<text x="{left + i * cell + cell / 2}" y="{top + len(ys) * cell + 16}" '
                    f'text-anchor="middle" font-size="10">{x:g}</text>\n')
    body.append(f'<text x="{left}" y="{top + len(ys) * cell + 36}">{x_key.replace("_", " ")} '
                f'across, {y_key.replace("_", " ")} down; cells in %</text>\n')
    return _svg(width, height, body)


class Progress:
    """A progress line on a terminal only, rewritten a few times a second."""

    def __init__(self, stream):
        self._stream = stream if stream.isatty() else None
        self.show = self._show if self._stream is not None else None

    def _show(self, done, total):
        if total:
            self._stream.write(f"\r  {done:,} of {total:,} ({100 * done // total}%)")
            self._stream.flush()

    def done(self):
        if self._stream is not None:
            self._stream.write("\r\033[K")
            self._stream.flush()


if __name__ == "__main__":
    main()
