# SPDX-FileCopyrightText: 2026 The Tumblestat developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Bash completion for tumblestat-report: its subcommands, and for each the
# options it takes (without one, the older form's switches and options).
_tumblestat_report() {
  local current=${COMP_WORDS[COMP_CWORD]} previous=${COMP_WORDS[COMP_CWORD-1]}
  case $previous in
    --format) COMPREPLY=($(compgen -W "text csv json" -- "$current")); return ;;
    --sizing) COMPREPLY=($(compgen -W "fraction fixed" -- "$current")); return ;;
    --rule) COMPREPLY=($(compgen -W "static trailing trailing-to-start" -- "$current")); return ;;
    --solve) COMPREPLY=($(compgen -W "risk win" -- "$current")); return ;;
    --chance-of) COMPREPLY=($(compgen -W "drawdown loss" -- "$current")); return ;;
    --trades) COMPREPLY=($(compgen -f -- "$current")); return ;;
    --win|--trials|--min|--max|--risk|--payoff|--limit|--outcomes) COMPREPLY=(); return ;;
    --target|--max-loss|--daily-loss|--per-day|--fee|--max-chance) COMPREPLY=(); return ;;
  esac
  local words
  case ${COMP_WORDS[1]} in
    report) words="--win --trials --min --max" ;;
    longest) words="--win --trials --risk" ;;
    drawdown)
      words="--win --trials --payoff --outcomes --trades --risk --sizing --limit"
      words="$words --solve --max-chance --chance-of"
      ;;
    challenge)
      words="--win --payoff --outcomes --trades --trials --risk --sizing --target --max-loss"
      words="$words --rule --daily-loss --per-day --fee --risk-sweep"
      ;;
    *)
      words="--win --trials --min --max --longest --risk --drawdown --payoff --outcomes --trades"
      words="$words --sizing --limit --challenge --target --max-loss --rule --daily-loss --per-day"
      words="$words --fee --risk-sweep --solve --max-chance --chance-of"
      [ "$COMP_CWORD" -eq 1 ] && words="report longest drawdown challenge $words"
      ;;
  esac
  COMPREPLY=($(compgen -W "$words --format --help --version" -- "$current"))
}
complete -F _tumblestat_report tumblestat-report
