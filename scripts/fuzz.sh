#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tumblestat developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets and runs each on its seed corpus.
#   scripts/fuzz.sh            60 seconds a target (what CI runs)
#   scripts/fuzz.sh 3600       an hour a target
# New inputs go to build/fuzz/corpus/, never into the committed seeds. A
# finding stops the run with the fuzzer's report; the input that caused it is
# kept in build/fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
bash scripts/deps.sh fuzz
# CI keeps the build free of warnings: TUMBLESTAT_WARNINGS_AS_ERRORS=1.
cmake --preset fuzz -DCMAKE_COMPILE_WARNING_AS_ERROR="${TUMBLESTAT_WARNINGS_AS_ERRORS:-OFF}"
cmake --build --preset fuzz
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p build/fuzz/findings
for target in version_file version_query numparse realtext rtfwriter outcomes challenge report_cli; do
  work=build/fuzz/corpus/$target
  log=build/fuzz/$target.log
  mkdir -p "$work"
  if ! build/fuzz/fuzz/${target}_fuzz -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
      -max_len=4096 -print_final_stats=1 -artifact_prefix="build/fuzz/findings/$target-" \
      "$work" "fuzz/corpus/$target" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz: $target found a problem (input in build/fuzz/findings/)" >&2
    exit 1
  fi
  echo "fuzz: $target: $(grep -oE 'stat::number_of_executed_units: [0-9]+' "$log" | grep -oE '[0-9]+') runs in $seconds s, nothing found"
done
