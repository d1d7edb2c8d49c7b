#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian machine, and nothing
# that is already there: the compiler and CMake, GoogleTest, and the headless
# browser of the settings-page test. CPython 3.12 itself is found by the build
# (see cmake/VantorPython.cmake) and is not installed here.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

missing=()
for package in g++ cmake libgtest-dev; do
    dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
if ((${#missing[@]})); then
    if [[ $(id -u) -ne 0 ]]; then
        echo "setup: missing Debian packages: ${missing[*]} (run as root to install them)" >&2
        exit 1
    fi
    echo "setup: installing ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi
"$here/install_test_browser.sh"
