#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tumblestat developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Installs a build into a temporary prefix and checks the installed tree as
# a desktop would: the files in their places, the desktop entry and the
# AppStream metadata valid, the manual pages and the completion readable,
# and the installed tumblestat-report working.
#   check_install.sh BUILD_DIR VERSION [ROOT]
# With ROOT, checks that already installed tree instead (an unpacked package).
set -euo pipefail
# What these checks read the package and the tree with comes with the
# "test" tier of scripts/deps.sh; the checks install nothing themselves.
build=$1
expected_version=$2
root=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -z "$root" ]; then
  cmake --install "$build" --prefix "$work/usr" >/dev/null
  root=$work
fi
share=$root/usr/share
fail() { echo "FAIL: $*" >&2; exit 1; }

for file in usr/bin/tumblestat usr/bin/tumblestat-report \
    usr/share/applications/example.tumblestat.Tumblestat.desktop \
    usr/share/metainfo/example.tumblestat.Tumblestat.metainfo.xml \
    usr/share/icons/hicolor/scalable/apps/example.tumblestat.Tumblestat.svg \
    usr/share/man/man1/tumblestat.1.gz usr/share/man/man1/tumblestat-report.1.gz \
    usr/share/bash-completion/completions/tumblestat-report \
    usr/share/doc/tumblestat/copyright; do
  [ -e "$root/$file" ] || fail "$file is not installed"
done
for size in 16 22 24 32 48 64 128 256; do
  png=$share/icons/hicolor/${size}x${size}/apps/example.tumblestat.Tumblestat.png
  [ -e "$png" ] || fail "no ${size}x${size} icon"
  file "$png" | grep -q "PNG image data, $size x $size" || fail "the ${size}x${size} icon is $(file -b "$png")"
done

# Validators: errors and warnings fail; hints and infos do not.
validate=$(desktop-file-validate "$share/applications/example.tumblestat.Tumblestat.desktop" 2>&1) \
  || fail "desktop-file-validate: $validate"
if grep -qE ": (error|warning):" <<<"$validate"; then fail "desktop-file-validate: $validate"; fi
appstream=$(appstreamcli validate --no-net "$share/metainfo/example.tumblestat.Tumblestat.metainfo.xml" 2>&1) \
  || fail "appstreamcli: $appstream"
if grep -qE "^[EW]:" <<<"$appstream"; then fail "appstreamcli: $appstream"; fi

# The manual pages read, and the report's lists every option of --help.
for page in tumblestat tumblestat-report; do
  MANWIDTH=80 man -l "$share/man/man1/$page.1.gz" >"$work/$page.txt" 2>/dev/null || fail "man $page"
done
help=$("$root/usr/bin/tumblestat-report" --help)
for option in $(grep -oE -- '--[a-z-]+' <<<"$help" | sort -u); do
  grep -q -- "$option" "$work/tumblestat-report.txt" || fail "the manual page lacks $option"
done
bash -n "$share/bash-completion/completions/tumblestat-report" || fail "completion script"
completions=$(bash -c "source '$share/bash-completion/completions/tumblestat-report'
  COMP_WORDS=(tumblestat-report --format ''); COMP_CWORD=2; _tumblestat_report; echo \${COMPREPLY[*]}")
[ "$completions" = "text csv json" ] || fail "completion of --format gives '$completions'"
completions=$(bash -c "source '$share/bash-completion/completions/tumblestat-report'
  COMP_WORDS=(tumblestat-report drawdown --p); COMP_CWORD=2; _tumblestat_report; echo \${COMPREPLY[*]}")
[ "$completions" = "--payoff" ] || fail "completion after drawdown gives '$completions'"

# The installed command line works, its version data included.
version=$("$root/usr/bin/tumblestat-report" --version)
[ "$version" = "tumblestat-report $expected_version" ] || fail "version: $version"
"$root/usr/bin/tumblestat-report" --win 50 --trials 10000 --min 5 --max 20 | grep -q \
  "Exp # of LS of length   5 is 156" || fail "the installed report"
echo "installed tree at $root: OK"
