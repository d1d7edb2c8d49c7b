"""Makes one release zip: DIST/Vantor-VERSION-TAG.zip, holding the folder
Vantor-VERSION-TAG with the two modules and their stubs, INSTALL.txt,
vantor_check.py and SHA256SUMS.

Usage: bundle.py VERSION TAG CHECK_SCRIPT DIST STRATEGY_MODULE INSTALLER_MODULE
                 STRATEGY_STUB INSTALLER_STUB

The modules are taken as they are (the build strips them first). The zip's
entries are in name order and dated SOURCE_DATE_EPOCH when it is set, else
1980-01-01, so that the same files always give the same zip.
"""
import hashlib
import os
import string
import sys
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ZIP_EPOCH = (1980, 1, 1, 0, 0, 0)

PLATFORMS = {
    "win_amd64": ("64-bit Windows", "py -3.12 vantor_check.py",
                  "Both modules need nothing but python312.dll and Windows' own DLLs: the\n"
                  "C and C++ runtimes are linked into each."),
    "linux_x86_64": ("Linux x86_64", "python3.12 vantor_check.py",
                     "Built on Debian 12: the modules need the C++ runtime libstdc++.so.6 of\n"
                     "GCC 11 or newer."),
}


def install_text(version, tag, strategy, installer):
    platform, run_check, note = PLATFORMS[tag.split("-", 1)[1]]
    with open(os.path.join(HERE, "INSTALL.txt"), encoding="utf-8") as file:
        template = string.Template(file.read())
    title = f"Vantor {version} for CPython 3.12, {platform}"
    return template.substitute(version=version, platform=platform, underline="=" * len(title),
                               strategy=strategy, installer=installer, run_check=run_check,
                               platform_note="\n" + note + "\n")


def entry_time():
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    # A zip cannot date an entry before 1980.
    return max(time.gmtime(int(epoch))[:6], ZIP_EPOCH) if epoch else ZIP_EPOCH


def main(version, tag, check_script, dist, strategy_module, installer_module, *stubs):
    folder = f"Vantor-{version}-{tag}"
    files = {}
    for path in (strategy_module, installer_module, check_script, *stubs):
        with open(path, "rb") as file:
            files[os.path.basename(path)] = file.read()
    strategy, installer = map(os.path.basename, (strategy_module, installer_module))
    files["INSTALL.txt"] = install_text(version, tag, strategy, installer).encode()
    sums = "".join(f"{hashlib.sha256(data).hexdigest()}  {name}\n"
                   for name, data in sorted(files.items()))
    files["SHA256SUMS"] = sums.encode()
    os.makedirs(dist, exist_ok=True)
    target = os.path.join(dist, folder + ".zip")
    with zipfile.ZipFile(target + ".part", "w", zipfile.ZIP_DEFLATED) as archive:
        for name in sorted(files):
            entry = zipfile.ZipInfo(f"{folder}/{name}", date_time=entry_time())
            entry.external_attr = (0o755 if name.endswith((".so", ".pyd")) else 0o644) << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(entry, files[name])
    os.replace(target + ".part", target)
    print(f"{target}: {', '.join(sorted(files))}")


if __name__ == "__main__":
    if len(sys.argv) != 9:
        sys.exit(__doc__.split("\n\n", 2)[1])
    main(*sys.argv[1:])
