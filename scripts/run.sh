#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tumblestat developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds Tumblestat and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset default
cmake --build --preset default --target tumblestat
exec ./build/default/app/tumblestat "$@"
