#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tumblestat developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Mounts a small tmpfs holding "existing.rtf", fills it to the last page, and
# runs the given command with TUMBLESTAT_FULL_DIR naming it. Unmounts it
# afterwards, whatever happens. Exits 77 (skipped) where it cannot mount.
set -u
skip() { echo "SKIP: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "needs root to mount a tmpfs"

dir=$(mktemp -d /tmp/tumblestat-full.XXXXXX) || skip "no temporary folder"
cleanup() {
  mountpoint -q "$dir" && umount "$dir"
  rmdir "$dir"
}
trap cleanup EXIT
mount -t tmpfs -o size=256k,mode=0755 tumblestat-full "$dir" 2>/dev/null || skip "cannot mount a tmpfs"

printf '{\\rtf1 the report saved yesterday\\par}\n' > "$dir/existing.rtf"
dd if=/dev/zero of="$dir/filler" bs=4096 2>/dev/null  # stops at "No space left on device"
if printf x 2>/dev/null > "$dir/probe"; then
  echo "the tmpfs did not fill up" >&2
  exit 1
fi
rm -f "$dir/probe"

export TUMBLESTAT_FULL_DIR="$dir"
"$@"
