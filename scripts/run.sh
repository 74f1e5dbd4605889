#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tumblestat developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what building and running need (nothing for the tests), builds
# Tumblestat and tumblestat-report and starts Tumblestat; without a display,
# says so before building and stops once both are built.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh run
desktop=true
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  desktop=false
  echo "run.sh: no display (DISPLAY and WAYLAND_DISPLAY are unset): Tumblestat is a desktop" \
    "program; it is built now, and starts from a desktop session." >&2
fi
cmake --preset app
cmake --build --preset app --target tumblestat tumblestat-report
if ! $desktop; then
  echo "run.sh: built build/app/app/tumblestat and build/app/app/tumblestat-report" >&2
  exit 1
fi
exec ./build/app/app/tumblestat "$@"
