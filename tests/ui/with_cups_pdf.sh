#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tumblestat developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts a private CUPS server (its own configuration, spool and socket in a
# temporary folder) with a cups-pdf queue as its default printer, then runs
# the given command with CUPS_SERVER pointing at it and TUMBLESTAT_CUPS_PDF_DIR
# naming where cups-pdf writes. The system's CUPS and its default printer are
# never touched; the server, its folder and the PDFs it wrote are removed at
# the end, and so is the log cups-pdf keeps. Exits 77 (skipped) where this cannot be set up.
set -u
skip() { echo "SKIP: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "needs root to run cupsd and the cups-pdf backend"
command -v cupsd >/dev/null && command -v lpadmin >/dev/null || skip "cups is not installed"
[ -e /usr/lib/cups/backend/cups-pdf ] || skip "printer-driver-cups-pdf is not installed"

# cups-pdf writes to ~/PDF of the user who printed, as the user database has it.
home=$(getent passwd "$(id -un)" | cut -d: -f6)
[ -n "$home" ] || skip "no home directory for $(id -un)"
out="$home/PDF"
[ -d "$out" ] && had_out=1 || had_out=0
before=$(mktemp)
ls -1 "$out" 2>/dev/null | sort > "$before"
backend_log=/var/log/cups/cups-pdf-TumblestatPDF_log  # cups-pdf's own, at a fixed place
[ -e "$backend_log" ] && had_log=1 || had_log=0

root=$(mktemp -d /tmp/tumblestat-cups.XXXXXX) || skip "no temporary folder"
chmod 0755 "$root"  # filters run as lp and read the spool through it
mkdir -p "$root/spool" "$root/cache" "$root/state" "$root/log" "$root/tmp"
chmod 1777 "$root/tmp"
cupsd_pid=
cleanup() {
  [ -n "$cupsd_pid" ] && kill "$cupsd_pid" 2>/dev/null && wait "$cupsd_pid" 2>/dev/null
  comm -13 "$before" <(ls -1 "$out" 2>/dev/null | sort) | while read -r made; do
    rm -f -- "$out/$made"
  done
  [ "$had_out" -eq 0 ] && rmdir "$out" 2>/dev/null
  [ "$had_log" -eq 0 ] && rm -f "$backend_log"
  rm -rf "$root" "$before"
}
trap cleanup EXIT

cat > "$root/cups-files.conf" <<CONF
ServerRoot $root
RequestRoot $root/spool
CacheDir $root/cache
StateDir $root/state
TempDir $root/tmp
ErrorLog $root/log/error_log
AccessLog $root/log/access_log
PageLog $root/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
CONF
# Only this socket, only for this run: no authentication needed.
cat > "$root/cupsd.conf" <<CONF
Listen $root/cups.sock
LogLevel warn
Browsing No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF

cupsd -f -c "$root/cupsd.conf" -s "$root/cups-files.conf" &
cupsd_pid=$!
export CUPS_SERVER="$root/cups.sock"
for _ in $(seq 100); do lpstat -r 2>/dev/null | grep -q "is running" && break; sleep 0.1; done
lpstat -r 2>/dev/null | grep -q "is running" || skip "the private cupsd would not start"

lpadmin -p TumblestatPDF -v cups-pdf:/ -E -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd 2>/dev/null \
  || skip "could not add the cups-pdf queue"
lpadmin -d TumblestatPDF || skip "could not make the queue the default"
# Ghostscript's PostScript loses the Unicode map of the fonts Qt embeds, which
# leaves the PDF's text unreadable to pdftotext; cairo keeps it.
lpadmin -p TumblestatPDF -o pdftops-renderer-default=pdftocairo

mkdir -p "$out"
export TUMBLESTAT_CUPS_PDF_DIR="$out"
"$@"
