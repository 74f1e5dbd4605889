# SPDX-FileCopyrightText: 2026 The Tumblestat developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Bash completion for tumblestat-report.
_tumblestat_report() {
  local current=${COMP_WORDS[COMP_CWORD]} previous=${COMP_WORDS[COMP_CWORD-1]}
  case $previous in
    --format) COMPREPLY=($(compgen -W "text csv json" -- "$current")); return ;;
    --sizing) COMPREPLY=($(compgen -W "fraction fixed" -- "$current")); return ;;
    --win|--trials|--min|--max|--risk|--payoff|--limit) COMPREPLY=(); return ;;
  esac
  COMPREPLY=($(compgen -W "--win --trials --min --max --longest --risk --drawdown --payoff --sizing --limit --format --help --version" \
    -- "$current"))
}
complete -F _tumblestat_report tumblestat-report
