#!/usr/bin/env bash
# Starts CUPS with a cups-pdf queue as the default printer, then runs the given
# command with TUMBLESTAT_CUPS_PDF_DIR naming where cups-pdf writes its files.
# Exits 77 (skipped) where that cannot be set up.
set -u
skip() { echo "SKIP: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "needs root to start CUPS"
command -v cupsd >/dev/null && command -v lpadmin >/dev/null || skip "cups is not installed"
ppd=lsb/usr/cups-pdf/CUPS-PDF_opt.ppd
[ -e /usr/lib/cups/backend/cups-pdf ] || skip "printer-driver-cups-pdf is not installed"

if ! lpstat -r 2>/dev/null | grep -q "is running"; then
  cupsd || skip "cupsd would not start"
  for _ in $(seq 50); do lpstat -r 2>/dev/null | grep -q "is running" && break; sleep 0.1; done
fi
lpstat -p TumblestatPDF >/dev/null 2>&1 || lpadmin -p TumblestatPDF -v cups-pdf:/ -E -m "$ppd" 2>/dev/null \
  || skip "could not add the cups-pdf queue"
lpadmin -d TumblestatPDF || skip "could not make the queue the default"
# Ghostscript's PostScript loses the Unicode map of the fonts Qt embeds, which
# leaves the PDF's text unreadable to pdftotext; cairo keeps it.
lpadmin -p TumblestatPDF -o pdftops-renderer-default=pdftocairo

# cups-pdf writes to ~/PDF of the user who printed, as the user database has it.
home=$(getent passwd "$(id -un)" | cut -d: -f6)
[ -n "$home" ] || skip "no home directory for $(id -un)"
export TUMBLESTAT_CUPS_PDF_DIR="$home/PDF"
mkdir -p "$TUMBLESTAT_CUPS_PDF_DIR"
exec "$@"
