#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tumblestat developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds everything and runs every test.
#   scripts/test.sh             the default build
#   scripts/test.sh --sanitize  the same suite under AddressSanitizer and UBSan
set -euo pipefail
cd "$(dirname "$0")/.."
preset=default
[ "${1:-}" = "--sanitize" ] && preset=sanitize
bash scripts/deps.sh test
# What the suite and the package checks need comes with the "test" tier.
# CI keeps the build free of warnings: TUMBLESTAT_WARNINGS_AS_ERRORS=1.
cmake --preset "$preset" -DCMAKE_COMPILE_WARNING_AS_ERROR="${TUMBLESTAT_WARNINGS_AS_ERRORS:-OFF}"
cmake --build --preset "$preset"
ctest --preset "$preset" -j2
# The Debian package: a Release build of its own, made and checked once
# (not again under the sanitizers).
if [ "$preset" = default ]; then
  bash tests/packaging/check_package.sh "$PWD"
fi
