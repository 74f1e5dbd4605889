#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tumblestat developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian 12 packages one tier of work needs; each tier includes
# the ones before it:
#   run      build and start the program
#   test     the test suite, the Debian package's checks and the benchmarks
#            (the default): everything scripts/test.sh runs
#   fuzz     the libFuzzer targets (clang)
# and, apart from the chain, needing no Qt:
#   mingw    the calculation built for Windows and run under wine
#   scripts/deps.sh [TIER]          installs what is missing (root or sudo)
#   scripts/deps.sh --list [TIER]   prints the tier's packages, one a line
set -euo pipefail

list=false
if [ "${1:-}" = "--list" ]; then
  list=true
  shift
fi
tier=${1:-test}

run=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev qt6-svg-dev qt6-qpa-plugins libgl-dev
  nlohmann-json3-dev fonts-dejavu-core fonts-liberation
  help2man  # the manual page is made from tumblestat-report --help at build time
)
test=(
  libgtest-dev libgmock-dev libbenchmark-dev clang-format
  # Two real RTF readers, a spreadsheet, PDF text and a CUPS PDF printer.
  unrtf libreoffice-writer-nogui libreoffice-calc-nogui poppler-utils
  cups cups-client printer-driver-cups-pdf
  strace  # stops a save part way, as a crash would
  locales  # localedef and the locale sources: a decimal-comma locale for a test
  # The Debian package and the installed tree, checked as Debian and a desktop would.
  dpkg-dev lintian desktop-file-utils appstream man-db file
  ccache  # the repeated builds of CI
)
fuzz=(clang libclang-rt-14-dev)
mingw=(
  g++ cmake ninja-build nlohmann-json3-dev libgtest-dev
  g++-mingw-w64-x86-64 wine64 googletest  # googletest: the source, built for Windows
)

case $tier in
  run) packages=("${run[@]}") ;;
  test) packages=("${run[@]}" "${test[@]}") ;;
  fuzz) packages=("${run[@]}" "${test[@]}" "${fuzz[@]}") ;;
  mingw) packages=("${mingw[@]}") ;;
  *)
    echo "deps.sh: unknown tier '$tier' (run, test, fuzz, mingw)" >&2
    exit 2
    ;;
esac

if $list; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
# Tests may ask for a tier while another asks too: one apt at a time.
exec 9>"${TMPDIR:-/tmp}/tumblestat-deps.lock"
flock 9
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
