#!/usr/bin/env bash
# Installs what is missing, builds Tumblestat and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset default
cmake --build --preset default --target tumblestat
exec ./build/default/app/tumblestat "$@"
