"""Plays the Vantor strategy end to end on the demo's simulated casino table.

The host modules here (Rovanti, Dore_Reror) are the demo's own stand-ins,
not the real host application.  The built modules must be importable, in
CPython 3.12:

    PYTHONPATH=build-demo/modules python3.12 demo/run_demo.py [options]
"""

import argparse
import importlib
import importlib.util
import json
import math
import os
import platform
import random
import shutil
import sys
import tempfile
import time

DEMO_DIR = os.path.dirname(os.path.abspath(__file__))
# Our stand-ins must win over any other module of the same name on the path.
sys.path.insert(0, DEMO_DIR)

import Dore_Reror  # noqa: E402
import Rovanti  # noqa: E402
import fast_clock  # noqa: E402
from chip_plans import to_cents  # noqa: E402
from host_recorder import HostRecorder  # noqa: E402
from ladder_story import LadderWatch, session_stop, spin_line  # noqa: E402
from svg_chart import LOST_LADDER_LEGEND, session_levels  # noqa: E402

SECTIONS = ("form", "offline", "live", "page")
MODES = ("ftw", "fixed-high", "fixed-low")
TABLE = "Demo European"
CURRENCY = "EUR"
VERSION = "demo"
USERNAME = "demo-player"
# What the strategy's outcome "Table Limit" (or "Tied") leaves unsaid.
HIDDEN_STOPS = {"loss limit": "stopped at the loss limit",
                "not placed": "a stake could not be placed"}
TO_ADDR = "player@example.com"
# What the offline figures are, lest they be read as the live session's odds.
OFFLINE_SCOPE = ("These figures measure the simulator's scheme, which the two calls evaluate "
                 "by contract:\n  eight fixed single numbers on a 27-step progression, not "
                 "the seven-step ladder\n  that the live session plays.")
LIVE_ODDS_SESSIONS = 10000


def main(argv=None):
    args = parse_args(argv)
    require_built("Vantor", "Add_strategy_Vantor", "Vantor_lab")
    out_dir = prepare_out_dir(args.out)
    base_unit = args.base_unit
    if "form" in args.sections:
        show_settings_form(importlib.import_module("Vantor"), args, out_dir)
    if "offline" in args.sections:
        optimal = show_offline_evaluation(importlib.import_module("Vantor"), args, out_dir)
        base_unit = optimal if base_unit is None else base_unit
        show_live_odds(importlib.import_module("Vantor_lab"), args, base_unit)
    if "live" in args.sections:
        if base_unit is None:
            base_unit = min(Rovanti.DEFAULT_CHIPS)
        play_live_session(importlib.import_module("Vantor"), args, out_dir, base_unit)
    if "page" in args.sections:
        install_settings_page(out_dir)


def parse_args(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--base-unit", type=positive_amount,
                        help="stake of one unit, one of the table's chips "
                             "(default: the offline evaluation's pick, else the smallest chip)")
    add_session_options(parser)
    parser.add_argument("--seed", type=int, default=7,
                        help="seed of the wheel and the simulator (default: %(default)s)")
    parser.add_argument("--out", help="output folder (default: a new temporary folder)")
    parser.add_argument("--sections", type=_section_list, default=SECTIONS,
                        help=f"comma-separated sections to run, of {','.join(SECTIONS)} "
                             "(default: all)")
    args = parser.parse_args(argv)
    if args.base_unit is not None and args.base_unit not in Rovanti.DEFAULT_CHIPS:
        parser.error(f"--base-unit must be one of the table's chips {Rovanti.DEFAULT_CHIPS}")
    return args


def add_session_options(parser):
    """The options of a session at the table, as the demo and the backtest take them."""
    parser.add_argument("--balance", type=whole_cents, default=100.0,
                        help="starting balance of a session (default: %(default)s)")
    parser.add_argument("--goal", type=positive_amount, default=10.0,
                        help="profit at which a session stops (default: %(default)s)")
    parser.add_argument("--loss-limit", type=positive_amount, default=50.0,
                        help="largest loss a session allows (default: %(default)s)")
    parser.add_argument("--mode", choices=MODES, default="ftw",
                        help="High/Low mode (default: %(default)s)")
    parser.add_argument("--casino", default="Demo_Casino",
                        help='casino name the strategy is given; "Stake_us" pauses longer '
                             "before each double (default: %(default)s)")
    parser.add_argument("--plan", choices=Rovanti.PLANS, default="old-way",
                        help="how the table builds a stake: chip counts or chips and doubles "
                             "(default: %(default)s)")


def positive_amount(text):
    """An amount a session can play with: a finite number, at least a cent once the
    strategy rounds it to cents.  Zero, a negative, an infinite or a NaN goal or
    limit would end every session at once or never."""
    try:
        value = float(text)
    except ValueError:
        raise argparse.ArgumentTypeError(f"{text!r} is not a number") from None
    if not math.isfinite(value):
        raise argparse.ArgumentTypeError(f"{text!r} is not a finite amount")
    if round(value, 2) <= 0:
        raise argparse.ArgumentTypeError(
            f"{text!r} is not a positive amount: the least is 0.01, as amounts are "
            "rounded to cents")
    return value


def whole_cents(text):
    """A positive amount the table can hold: whole cents."""
    value = positive_amount(text)
    try:
        to_cents(value)
    except (ValueError, OverflowError):
        raise argparse.ArgumentTypeError(f"{text!r} is not an amount in whole cents") from None
    return value


def _section_list(text):
    names = [name.strip() for name in text.split(",") if name.strip()]
    unknown = [name for name in names if name not in SECTIONS]
    if unknown or not names:
        raise argparse.ArgumentTypeError(f"sections are {', '.join(SECTIONS)}")
    return names


def prepare_out_dir(out):
    out_dir = os.path.abspath(out) if out else tempfile.mkdtemp(prefix="vantor-demo-")
    os.makedirs(out_dir, exist_ok=True)
    print(f"Output folder: {out_dir}")
    return out_dir


def require_built(*names):
    """Stops, before anything is written, unless this interpreter can import
    the built modules: another one than CPython 3.12 cannot find them on any
    path, however right."""
    script = os.path.relpath(sys.argv[0])
    path = os.environ.get("PYTHONPATH") or "build-demo/modules"
    if sys.implementation.name != "cpython" or sys.version_info[:2] != (3, 12):
        sys.exit(f"The Vantor modules are built for CPython 3.12, and this is "
                 f"{platform.python_implementation()} {platform.python_version()} "
                 f"({sys.executable}). Run {script} with CPython 3.12, the interpreter "
                 f"the build found (Python3_EXECUTABLE in the build folder's CMakeCache.txt):\n"
                 f"    PYTHONPATH={path} python3.12 {script} ...")
    for name in names:
        if importlib.util.find_spec(name) is None:
            sys.exit(f"The module {name} is not importable: build it and put the build's "
                     f"modules folder on PYTHONPATH (e.g. PYTHONPATH=build-demo/modules).")


def heading(title):
    print(f"\n=== {title} ===")


def configure_table(args, out_dir):
    Rovanti.configure(out_dir=out_dir, seed=args.seed, casino=args.casino, table=TABLE,
                      currency=CURRENCY, balance=args.balance, plan=args.plan)


def show_settings_form(vantor, args, out_dir):
    heading("Settings form")
    appdata = os.path.join(out_dir, "appdata")
    os.environ["APPDATA"] = appdata
    form_path = os.path.join(appdata, "Quorvane_Roulette", "form_data.txt")
    os.makedirs(os.path.dirname(form_path), exist_ok=True)
    form = {"option_menu_strategy": "Vantor", "vantor_mode": args.mode}
    with open(form_path, "w") as file:
        json.dump(form, file)
    print(f"APPDATA={appdata}")
    print(f"The settings page saved {form_path}: {json.dumps(form)}")
    data = vantor.read_data_from_file(form_path)
    print(f"read_data_from_file(...) -> {data!r}")
    print(f"process_data(...) -> {vantor.process_data(data)!r}")


def show_offline_evaluation(vantor, args, out_dir):
    heading("Offline evaluation")
    configure_table(args, out_dir)
    random.seed(args.seed)
    print(f"Balance {args.balance}, goal {args.goal}, loss limit {args.loss_limit}, "
          f"chips {Rovanti.get_base_units(args.casino, TABLE, CURRENCY)}, seed {args.seed}")
    unit, best = vantor.Vantor_Optimal_Base_Unit(args.casino, TABLE, CURRENCY, args.balance,
                                                 args.goal, args.loss_limit, USERNAME)
    print(f"Vantor_Optimal_Base_Unit -> base unit {unit}, {best:.2f}% of runs reach the goal")
    again = vantor.Vantor_Percentage(unit, args.balance, args.goal, args.loss_limit, USERNAME)
    print(f"Vantor_Percentage({unit}) on fresh runs -> {again:.2f}%")
    if args.base_unit is not None and args.base_unit != unit:
        played = vantor.Vantor_Percentage(args.base_unit, args.balance, args.goal,
                                          args.loss_limit, USERNAME)
        print(f"Vantor_Percentage({args.base_unit}), the unit played (--base-unit) -> "
              f"{played:.2f}%")
    print(OFFLINE_SCOPE)
    return unit


def show_live_odds(lab, args, base_unit):
    """Beside the offline figures, the odds of the ladder the live session plays."""
    import odds  # builds on this module's options

    options = ["--base-unit", str(base_unit), "--balance", str(args.balance), "--goal",
               str(args.goal), "--loss-limit", str(args.loss_limit), "--mode", args.mode,
               "--casino", args.casino, "--plan", args.plan]
    (setting,) = odds.settings_grid(odds.parse_args(options))
    (played,) = lab.play_wheel([setting], LIVE_ODDS_SESSIONS, args.seed, 100000,
                               os.cpu_count() or 1)
    live = odds.setting_odds(setting, *odds.wheel_columns(played))
    low, high = (100 * share for share in live["reach_goal_95"])
    print(f"Vantor_lab, the live ladder of Vantor_Strategy at this table (base unit {base_unit}): "
          f"{100 * live['reach_goal']:.2f}% of {LIVE_ODDS_SESSIONS} sessions reach the goal "
          f"(95%: {low:.2f}-{high:.2f}%), net {live['net_per_session']:+.2f} {CURRENCY} per "
          f"session; demo/odds.py tells more")


def play_live_session(vantor, args, out_dir, base_unit):
    heading("Live session")
    configure_table(args, out_dir)
    watch = LadderWatch(base_unit, args.balance)
    recorder = HostRecorder(Rovanti, on_spins=lambda spins: print_spins(watch, spins))
    Dore_Reror.configure(out_dir, annotate=lambda chart, graph: annotate_chart(
        chart, graph, args, base_unit, recorder, watch))
    vantor.time = fast_clock.CLOCK
    vantor.Rovanti = recorder
    print(f"{args.casino} / {TABLE}: base unit {base_unit}, balance {args.balance}, "
          f"goal {args.goal}, loss limit {args.loss_limit}, mode {args.mode}, plan {args.plan}")
    print(f"Table clock: virtual; every wait of the strategy and the table is skipped, and "
          f"between waits time runs {fast_clock.CLOCK.speed:g} times real time")
    started = time.perf_counter()
    vantor.Vantor_Strategy(args.casino, TABLE, CURRENCY, base_unit, args.balance, args.goal,
                           args.loss_limit, [args.mode], TO_ADDR, VERSION, True)
    real_seconds = time.perf_counter() - started
    vantor.Rovanti = Rovanti
    report_session(out_dir, args, recorder, watch, real_seconds)


def print_spins(watch, spins):
    for spin in spins:
        print(spin_line(watch.follow(spin)))


def annotate_chart(chart, graph, args, base_unit, recorder, watch):
    """The session's context on the host's balance chart: table, outcome, limits, lost ladders."""
    start = round(args.balance, 2)
    outcome, balance = recorder.summary[7], recorder.summary[6]
    stop = session_stop(balance, args, watch, Rovanti.table_limits())
    chart.title = f"Vantor at {args.casino} / {TABLE}: {outcome}"
    if outcome in ("Table Limit", "Tied") and stop.reason in HIDDEN_STOPS:
        chart.title += f" ({HIDDEN_STOPS[stop.reason]})"
    net = graph.balances[-1] - start
    chart.subtitle = (f"base unit {base_unit} {CURRENCY}, mode {args.mode}: {watch.stakes} "
                      f"stakes, {plural(watch.lost_ladders, 'lost ladder')}, net {net:+.2f} "
                      f"{CURRENCY}")
    chart.currency = CURRENCY
    chart.levels = session_levels(args.balance, args.goal, args.loss_limit, CURRENCY)
    # The series has one point before each stake and one at the end: point k
    # is the balance after the k-th stake.
    chart.markers = [(graph.spins[play.ordinal], graph.balances[play.ordinal])
                     for play in watch.plays if play.lost_ladder]
    if chart.markers:
        chart.legend = [("ring", "#c0392b", LOST_LADDER_LEGEND)]


def plural(count, noun):
    return f"{count} {noun}" if count == 1 else f"{count} {noun}s"


def report_session(out_dir, args, recorder, watch, real_seconds):
    with open(os.path.join(out_dir, Rovanti.SUMMARY_FILE), encoding="utf-8") as file:
        summary = json.load(file)
    with open(os.path.join(out_dir, Rovanti.SERIES_FILE), encoding="utf-8") as file:
        spins, balances = json.load(file)
    table = Rovanti.current_table()
    print(f"\nOutcome: {summary['outcome']} after {len(table.spins)} spins "
          f"({len(spins) - 1} stakes, {plural(watch.lost_ladders, 'lost ladder')}, largest stake "
          f"{watch.largest_stake / 100:.2f}), {summary['total_time']} of table time in "
          f"{real_seconds:.2f} s real time")
    print(closing_line(summary["outcome"], summary["balance"], args, watch))
    print("Saved summary:")
    for name, value in summary.items():
        print(f"  {name:<16} {value}")
    print(f"Balance: strategy counts {balances[-1]}, the table holds {table.balance / 100:.2f}"
          f" ({recorder.mismatches} mismatches, {table.refused_clicks} refused clicks)")
    print(f"Saved series: {os.path.join(out_dir, Rovanti.SERIES_FILE)}")
    print(f"Balance chart: {Dore_Reror.chart_path()}")


def closing_line(outcome, balance, args, watch):
    """One sentence on why the session ended as it did."""
    stop = session_stop(balance, args, watch, Rovanti.table_limits())
    line = f"Why: {outcome}, because {stop.text}."
    if outcome == "Tied":
        line = f"Why: Tied, as the balance is back at its start; it stopped because {stop.text}."
    elif outcome == "Table Limit" and stop.reason in HIDDEN_STOPS:
        line += ' The strategy names every such stop "Table Limit".'
    return line


def install_settings_page(out_dir):
    heading("Settings page")
    source = os.path.join(DEMO_DIR, "settings_page")
    target = os.path.join(out_dir, "settings_page")
    shutil.copytree(source, target, dirs_exist_ok=True)
    # A frozen host points the installer at its unpacked files this way.
    sys._MEIPASS = target
    importlib.import_module("Add_strategy_Vantor")
    del sys._MEIPASS
    print(f"Open in a browser: {os.path.join(target, 'index.html')}")


if __name__ == "__main__":
    main()
