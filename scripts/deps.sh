#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tumblestat developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian 12 packages Tumblestat needs to build, run and test.
# Needs root (or sudo); does nothing when everything is already there.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev qt6-svg-dev qt6-qpa-plugins libgl-dev
  fonts-dejavu-core fonts-liberation help2man
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
  # Fuzzing: clang with libFuzzer and its sanitizers; the source format check.
  clang libclang-rt-14-dev clang-format
  # Tests: two real RTF readers, a spreadsheet, PDF text and a CUPS PDF printer.
  unrtf libreoffice-writer-nogui libreoffice-calc-nogui poppler-utils
  cups cups-client printer-driver-cups-pdf
  # Packaging checks: the Debian package, its lint, the desktop entry and metadata.
  dpkg-dev lintian desktop-file-utils appstream man-db file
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
