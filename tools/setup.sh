#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian machine, and nothing
# that is already there: the compiler, CMake and Ninja, GoogleTest, the headless
# browser of the settings-page test, and for the Windows build the mingw-w64
# cross compiler, its tools and wine64. CPython 3.12 itself is found by the
# build (see cmake/VantorPython.cmake) and is not installed here.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

# Installs those of the named Debian packages that are missing, with the
# apt-get options given before "--".
install_missing() {
    local options=() missing=()
    while [[ $1 != -- ]]; do
        options+=("$1")
        shift
    done
    shift
    for package in "$@"; do
        dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
    done
    ((${#missing[@]})) || return 0
    if [[ $(id -u) -ne 0 ]]; then
        echo "setup: missing Debian packages: ${missing[*]} (run as root to install them)" >&2
        exit 1
    fi
    echo "setup: installing ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${options[@]}" "${missing[@]}"
}

install_missing -- g++ cmake ninja-build libgtest-dev
# wine64 alone runs console programs: its recommended desktop parts are not needed.
install_missing --no-install-recommends -- \
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-tools wine64
"$here/install_test_browser.sh"
