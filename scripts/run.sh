#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tumblestat developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what building and running need (nothing for the tests), builds
# Tumblestat and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh run
cmake --preset app
cmake --build --preset app --target tumblestat
exec ./build/app/app/tumblestat "$@"
