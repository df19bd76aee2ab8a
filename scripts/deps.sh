#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the program and the tests need,
# only when some are missing. libsane-dev: the illustration tool's scanner
# (SANE; its test backend also serves the tests). libcups2-dev: printing asks
# the CUPS queue whether it takes a job; cups, cups-bsd: the print tests'
# private cupsd with its queue tools (lpadmin, cupsreject, cupsdisable).
# libreoffice-calc-nogui: the reports' test opens every written workbook in a
# real spreadsheet application. openbox: the window-placement test needs a
# real window manager (frames, reparenting) on its private Xvfb display.
set -euo pipefail
PKGS=(cmake g++ ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libqt6sql6-sqlite qt6-5compat-dev libsqlite3-dev libcurl4-openssl-dev
  libxlsxwriter-dev libzip-dev zipcmp zipmerge ziptool libpugixml-dev
  python3-pyftpdlib fonts-ipafont poppler-utils xvfb xauth qt6-translations-l10n
  libsane-dev libcups2-dev cups cups-bsd
  libreoffice-calc-nogui openbox)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=600 "${missing[@]}"
fi
