"""Writes the sizes of this build's release zips and of the modules in them,
in bytes, one `SIZE  NAME` line each, so that no page has to type figures that
change with every build.

Usage: sizes.py OUTPUT ZIP...
"""
import os
import sys
import zipfile


def main(output, *zips):
    lines = []
    for path in sorted(zips):
        lines.append(f"{os.path.getsize(path)}  {os.path.basename(path)}")
        with zipfile.ZipFile(path) as archive:
            lines += [f"{entry.file_size}  {entry.filename}" for entry in archive.infolist()
                      if entry.filename.endswith((".so", ".pyd"))]
    with open(output + ".part", "w", encoding="utf-8") as file:
        file.write("\n".join(lines) + "\n")
    os.replace(output + ".part", output)


if __name__ == "__main__":
    main(*sys.argv[1:])
