"""Writes a module-definition (.def) file of what the CPython headers declare
with PyAPI_FUNC and PyAPI_DATA: the exports of the interpreter's DLL that an
extension may use, for dlltool to make an import library of.

Usage: python_def_from_headers.py INCLUDE_DIR DLL_NAME OUTPUT_DEF

The headers under internal/ are left out: they are the interpreter's own,
for its core only. So are names outside the API's own prefixes (Py, _Py,
PY): the pthread stand-ins of builds without threads and the counters of
statistics builds, which python312.dll does not have, and which must never
take the place of the real pthread functions at link time.
"""
import pathlib
import re
import sys

COMMENT = re.compile(r"/\*.*?\*/|//[^\n]*", re.S)
# Preprocessor lines with their continuations: the macros that define
# PyAPI_FUNC and its kin are no declarations.
DIRECTIVE = re.compile(r"^[ \t]*#(?:[^\n]*\\\n)*[^\n]*", re.M)
DECLARATION = re.compile(r"\bPyAPI_(?:FUNC|DATA)\s*\(")
TOKEN = re.compile(r"[A-Za-z_]\w*|\S")
API_NAME = re.compile(r"_?P[Yy]")


def declared_names(text):
    """(name, is_data) for each declaration in a header's text."""
    text = DIRECTIVE.sub("", COMMENT.sub(" ", text))
    for match in DECLARATION.finditer(text):
        position, depth = match.end(), 1
        while depth:  # past the declared type, which may hold parentheses
            depth += {"(": 1, ")": -1}.get(text[position], 0)
            position += 1
        tokens = TOKEN.findall(text[position:text.index(";", position) + 1])
        yield named(tokens)


def named(tokens):
    """The declared name in the tokens after the type, up to and with the
    semicolon, and whether it names a variable.

    `name(...)` declares a function, also after attribute macros
    (`_Py_NO_RETURN name(...)`); `(*name)(...)` and `*(*name)(...)` a
    function pointer, and `name;` or `name[...]` any other variable.
    """
    for index, token in enumerate(tokens):
        if token == "(":
            if index > 0 and tokens[index - 1].isidentifier():
                return tokens[index - 1], False
            pointer = tokens.index("*", index)
            return tokens[pointer + 1], True
        if token in ("[", ";"):
            return tokens[index - 1], True


def main(include_dir, dll_name, output):
    include_dir = pathlib.Path(include_dir)
    names = {}
    for header in sorted(include_dir.rglob("*.h")):
        if "internal" in header.relative_to(include_dir).parts:
            continue
        for name, is_data in declared_names(header.read_text(encoding="utf-8")):
            if API_NAME.match(name):
                names[name] = is_data
    lines = [f"LIBRARY {dll_name}", "EXPORTS"]
    lines += [f"    {name} DATA" if names[name] else f"    {name}" for name in sorted(names)]
    pathlib.Path(output).write_text("\n".join(lines) + "\n", encoding="utf-8")


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__.split("\n\n")[1])
    main(*sys.argv[1:])
