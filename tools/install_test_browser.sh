#!/usr/bin/env bash
# Installs the headless browser that the settings page test drives: Debian's
# chromium and its WebDriver, chromium-driver. Does nothing when both are
# already there; says what it did either way.
set -euo pipefail

missing=()
command -v chromium >/dev/null 2>&1 || missing+=(chromium)
command -v chromedriver >/dev/null 2>&1 || missing+=(chromium-driver)

if [ ${#missing[@]} -eq 0 ]; then
    echo "install_test_browser: chromium and chromedriver already installed:"
    echo "  $(command -v chromium)"
    echo "  $(command -v chromedriver)"
    exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
    echo "install_test_browser: missing ${missing[*]}; run this script as root" \
         "(it installs them with apt-get)" >&2
    exit 1
fi

echo "install_test_browser: installing ${missing[*]} with apt-get"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
echo "install_test_browser: installed ${missing[*]}:"
echo "  $(command -v chromium)"
echo "  $(command -v chromedriver)"
