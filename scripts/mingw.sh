#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tumblestat developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The calculation on Windows: builds the library and its tests with MinGW-w64,
# runs the tests under wine, then requires the figures program's output on
# Windows to equal Linux's byte for byte (LF line endings included).
set -euo pipefail
cd "$(dirname "$0")/.."
start=$SECONDS
bash scripts/deps.sh mingw
warnings=(-DCMAKE_COMPILE_WARNING_AS_ERROR="${TUMBLESTAT_WARNINGS_AS_ERRORS:-OFF}")
cmake --preset mingw "${warnings[@]}" >/dev/null
cmake --build --preset mingw
cmake --preset core "${warnings[@]}" >/dev/null
cmake --build --preset core --target stats_figures

# A wine prefix of its own in the build tree: nothing outside it is touched.
export WINEPREFIX=$PWD/build/mingw/wineprefix WINEDEBUG=-all
ctest --preset mingw

wine=$(sed -n 's/^TUMBLESTAT_WINE:FILEPATH=//p' build/mingw/CMakeCache.txt)
build/core/tests/stats/stats_figures >build/core/figures.txt
"$wine" build/mingw/tests/stats/stats_figures.exe >build/mingw/figures.txt
if ! cmp build/core/figures.txt build/mingw/figures.txt; then
  diff build/core/figures.txt build/mingw/figures.txt | head -n 40
  echo "mingw: the Windows figures differ from Linux's" >&2
  exit 1
fi
"$(dirname "$wine")/wineserver" -k 2>/dev/null || true
echo "mingw: tests passed under wine; $(wc -l <build/core/figures.txt) lines of figures" \
  "identical to Linux's; $((SECONDS - start)) s"
