"""One check of a Windows extension module (.pyd) of the cross build, read
from its import and export tables as `objdump -p` prints them, or from its
section headers as `objdump -h` prints them.

Usage: check_module_binary.py OBJDUMP DECLARED_DEF MODULE_FILE CHECK

CHECK is one of:
  imports      it imports from python312.dll and Windows' own DLLs only
  exports      it exports its PyInit_ function and nothing else
  python_api   each name it imports from python312.dll is one that the CPython
               3.12 headers declare (DECLARED_DEF lists them)
  debug        it carries no debug sections
  stack_vectors  it has ymm or zmm code, and none of it moves a ymm or zmm
               register to or from the stack with an aligned move: Windows
               keeps the stack aligned to 16 bytes only, and g++ for it
               assumes 32 for a spilled ymm register (disassembly, objdump -d)

Prints what it read; exits with 1 when the check fails.
"""
import os
import re
import subprocess
import sys

PYTHON_DLL = "python312.dll"
# What every Windows has: the kernel and the C runtime, old or universal.
SYSTEM_DLL = re.compile(r"kernel32\.dll|msvcrt\.dll|api-ms-win-crt-[a-z0-9-]+\.dll", re.I)
SECTION = re.compile(r"^The (.+) Tables? \(", re.M)
IMPORTED_NAME = re.compile(r"^\t[0-9a-f]+\s+\d+\s+(\S+)")
EXPORTED_NAME = re.compile(r"^\t\[\s*\d+\] (\S+)")
SECTION_HEADER = re.compile(r"^\s*\d+\s+(\S+)\s+[0-9a-f]+\s", re.M)
DEBUG_SECTION = re.compile(r"\.z?debug")
WIDE_REGISTER = re.compile(r"%[yz]mm\d")
ALIGNED_MOVE = re.compile(r"\bvmov(?:aps|apd|dqa|dqa32|dqa64)\b")
STACK_OPERAND = re.compile(r"\(%r[sb]p")
CHECKS = ("imports", "exports", "python_api", "debug", "stack_vectors")


def sections(dump):
    """The texts of objdump's "The ... Table(s)" sections, by name."""
    marks = list(SECTION.finditer(dump)) + [None]
    return {mark.group(1): dump[mark.end():following.start() if following else len(dump)]
            for mark, following in zip(marks, marks[1:])}


def imports(section):
    """{DLL name: [imported names]}."""
    tables, names = {}, None
    for line in section.splitlines():
        if line.startswith("\tDLL Name: "):
            names = tables.setdefault(line.split(": ", 1)[1].strip(), [])
        elif names is not None and (match := IMPORTED_NAME.match(line)):
            names.append(match.group(1))
    return tables


def exports(section):
    names = section.split("[Ordinal/Name Pointer] Table", 1)[1]
    return [match.group(1) for line in names.splitlines()
            if (match := EXPORTED_NAME.match(line))]


def declared(def_file):
    with open(def_file, encoding="utf-8") as file:
        lines = file.read().split("EXPORTS", 1)[1].splitlines()
    return {line.split()[0] for line in lines if line.strip()}


def failures(check, dump, module_name, def_file):
    """What is wrong with the module for the check, after printing what it read."""
    if check == "debug":
        names = SECTION_HEADER.findall(dump)
        print("sections:", " ".join(names))
        return [f"carries the debug section {name}" for name in names
                if DEBUG_SECTION.match(name)]
    if check == "stack_vectors":
        wide = [line for line in dump.splitlines() if WIDE_REGISTER.search(line)]
        aligned = [line.strip() for line in wide
                   if ALIGNED_MOVE.search(line) and STACK_OPERAND.search(line)]
        print(f"{len(wide)} instructions on ymm or zmm registers")
        return (["has no ymm or zmm code to check"] if not wide else []) + [
            f"moves a wide register with the stack, aligned: {line}" for line in aligned]
    found = sections(dump)
    imported = imports(found.get("Import", ""))
    if check == "imports":
        for dll, names in imported.items():
            print(f"{dll}: {len(names)} names")
        return [f"imports from {dll}" for dll in imported
                if dll.lower() != PYTHON_DLL and not SYSTEM_DLL.fullmatch(dll)]
    if check == "exports":
        exported = exports(found["Export"]) if "Export" in found else []
        print("exports:", " ".join(exported))
        init = f"PyInit_{module_name}"
        problems = [] if init in exported else [f"does not export {init}"]
        return problems + [f"exports {name}" for name in exported if name != init]
    python_names = next((names for dll, names in imported.items()
                         if dll.lower() == PYTHON_DLL), [])
    print(f"{len(python_names)} names from {PYTHON_DLL}")
    known = declared(def_file)
    return [f"imports {name}, which the CPython 3.12 headers do not declare"
            for name in python_names if name not in known]


def main(objdump, def_file, module_file, check):
    option = {"debug": "-h", "stack_vectors": "-d"}.get(check, "-p")
    dump = subprocess.run([objdump, option, module_file], capture_output=True, text=True,
                          check=True).stdout
    module_name = os.path.basename(module_file).split(".")[0]
    problems = failures(check, dump, module_name, def_file)
    for problem in problems:
        print(f"{module_file}: {problem}")
    return 1 if problems else 0


if __name__ == "__main__":
    if len(sys.argv) != 5 or sys.argv[4] not in CHECKS:
        sys.exit(__doc__.split("\n\n", 1)[1])
    sys.exit(main(*sys.argv[1:]))
