"""Writes the bundle's vantor_check.py: the script of this folder with the
values it compares against, computed here with the build machine's CPython
3.12.

Usage: check_values.py VERSION TAG MODULE_DIR OUTPUT

The offline results and generator states come from a plain Python model of
the simulator, independent of the modules; the installed page and script come
from the installer built in MODULE_DIR, run over the check's own page.
"""
import contextlib
import io
import os
import pprint
import random
import subprocess
import sys
import sysconfig
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import vantor_check  # noqa: E402

COVERED = {8, 11, 17, 20, 27, 30, 31, 34}
PROG = [1, 1, 1, 1, 2, 2, 3, 4, 5, 6, 8, 10, 13, 17, 22, 29, 37, 48, 62, 80, 104, 134, 173,
        224, 290, 375, 485]


def simulator(generator, base_unit, initial_balance, goal, max_loss):
    """One run in plain Python; after 27 misses in a row the progression
    starts again at its first step, as the module's does."""
    initial_balance = round(initial_balance, 2)
    balance = initial_balance
    max_loss = round(max_loss, 2)
    goal = round(goal, 2)
    index = 0
    bet_amount = round(8 * base_unit * PROG[index], 2)
    while balance - bet_amount >= initial_balance - max_loss and balance < initial_balance + goal:
        balance = round(balance - round(bet_amount, 2), 2)
        if generator.randint(0, 36) in COVERED:
            balance = round(balance + 36 * base_unit * PROG[index], 2)
            index = 0
        else:
            index = (index + 1) % len(PROG)
        bet_amount = round(8 * base_unit * PROG[index], 2)
    if balance >= initial_balance + goal:
        return "yes"
    if balance - bet_amount < initial_balance - max_loss:
        return "no"
    return None


def percentage(generator, base_unit, initial_balance, goal, max_loss, username,
               already_checked=False):
    if not already_checked:
        print("Please wait while calculating the probability ...")
    runs = [simulator(generator, base_unit, initial_balance, goal, max_loss)
            for _ in range(10000)]
    return runs.count("yes") * 100 / 10000


def optimal_base_unit(generator, casino, table, currency, initial_balance, goal, max_loss,
                      username):
    print("Please wait while calculating the optimal base unit ...")
    percentages = [
        percentage(generator, unit, initial_balance, goal, max_loss, username, True)
        if unit <= goal and unit <= initial_balance and unit <= max_loss else 0.0
        for unit in vantor_check.BASE_UNITS]
    best = max(percentages)
    return (vantor_check.BASE_UNITS[percentages.index(best)], best)


REFERENCE = {"Vantor_Simulator": simulator, "Vantor_Percentage": percentage,
             "Vantor_Optimal_Base_Unit": optimal_base_unit}


def offline_values():
    """{case name: (results, printed text, generator state)}, as the check has them."""
    values = {}
    for name, seed, function, arguments, calls in vantor_check.OFFLINE_CASES:
        generator = random.Random(seed)
        printed = io.StringIO()
        with contextlib.redirect_stdout(printed):
            results = [REFERENCE[function](generator, *arguments) for _ in range(calls)]
        values[name] = (vantor_check.comparable(results), printed.getvalue(),
                        vantor_check.state_digest(generator))
    return values


def installed_texts(module_dir):
    """The check's page and script after the built installer's import over them."""
    with tempfile.TemporaryDirectory() as folder:
        vantor_check.write_page(folder)
        code = f"import sys; sys._MEIPASS = {folder!r}; import Add_strategy_Vantor"
        result = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                                env=dict(os.environ, PYTHONPATH=module_dir))
        if result.returncode != 0 or result.stdout:
            sys.exit(f"the installer failed on the check's page:\n{result.stdout}{result.stderr}")
        texts = []
        for name in ["index.html", "scripts.js"]:
            with open(os.path.join(folder, name)) as file:
                texts.append(file.read())
    if '<option value="Vantor">Vantor</option>' not in texts[0] or \
            "function toggleVantorOptions() {" not in texts[1]:
        sys.exit("the installer left the check's page without the strategy")
    return texts


def main(version, tag, module_dir, output):
    page, script = installed_texts(module_dir)
    expected = {
        "version": version,
        "tag": tag,
        "computed by": f"CPython {sys.version.split()[0]} on {sysconfig.get_platform()}",
        "offline": offline_values(),
        "installed page": page,
        "installed script": script,
    }
    with open(os.path.join(HERE, "vantor_check.py"), encoding="utf-8") as file:
        source = file.read()
    placeholder = "\nEXPECTED = None\n"
    if source.count(placeholder) != 1:
        sys.exit("vantor_check.py has no single 'EXPECTED = None' line to fill in")
    filled = source.replace(placeholder,
                            "\nEXPECTED = " + pprint.pformat(expected, width=96) + "\n")
    with open(output, "w", encoding="utf-8", newline="\n") as file:
        file.write(filled)


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__.split("\n\n", 2)[1])
    main(*sys.argv[1:])
