#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tumblestat developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Builds the Debian package with the "package" preset, lints it, unpacks it
# and checks the unpacked tree as check_install.sh does.
#   check_package.sh SOURCE_DIR [VERSION]   (the version defaults to the project's)
set -euo pipefail
# What these checks read the package and the tree with comes with the
# "test" tier of scripts/deps.sh; the checks install nothing themselves.
source=$1
version=${2:-}
cd "$source"
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --preset package >/dev/null
[ -n "$version" ] || version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/package/CMakeCache.txt)
cmake --build --preset package >/dev/null
(cd build/package && cpack -G DEB >cpack.log 2>&1) || fail "cpack: $(cat build/package/cpack.log)"
deb=build/package/tumblestat_${version}_$(dpkg --print-architecture).deb
[ -e "$deb" ] || fail "no $deb"

control=$(dpkg-deb -f "$deb")
grep -q "^Section: math$" <<<"$control" || fail "section: $control"
grep -qE "^Depends: .*fonts-liberation" <<<"$control" || fail "depends: $control"
grep -qE "^Depends: .*libqt6widgets6" <<<"$control" || fail "shared library depends: $control"

# Lintian's errors and warnings fail; its informational tags do not.
lint=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v "running with root privileges" || true)
if grep -qE "^[EW]: " <<<"$lint"; then fail "lintian: $lint"; fi

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
bash "$source/tests/packaging/check_install.sh" build/package "$version" "$unpacked"
echo "$deb: OK${lint:+ (lintian: $(wc -l <<<"$lint") informational tags)}"
