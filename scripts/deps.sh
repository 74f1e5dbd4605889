#!/usr/bin/env bash
# Installs the Debian 12 packages Tumblestat needs to build, run and test.
# Needs root (or sudo); does nothing when everything is already there.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev qt6-svg-dev qt6-qpa-plugins libgl-dev
  fonts-dejavu-core fonts-liberation
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
  # Fuzzing: clang with libFuzzer and its sanitizers; the source format check.
  clang libclang-rt-14-dev clang-format
  # Tests: two real RTF readers, a spreadsheet, PDF text and a CUPS PDF printer.
  unrtf libreoffice-writer-nogui libreoffice-calc-nogui poppler-utils
  cups cups-client printer-driver-cups-pdf
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
