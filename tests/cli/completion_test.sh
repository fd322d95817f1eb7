#!/usr/bin/env bash
# merako's bash completion, driven as bash drives it: the words of a command line, the cursor's
# word, the completion function, then COMPREPLY. Usage: completion_test.sh COMPLETION BIN_DIR
set -uo pipefail
completion=$1
export PATH="$2:$PATH"
for f in /usr/share/bash-completion/bash_completion; do
  [ -f "$f" ] || { echo "no bash-completion (run scripts/setup): $f" >&2; exit 1; }
  # shellcheck source=/dev/null
  source "$f"
done
# shellcheck source=/dev/null
source "$completion"
failures=0

# Completes the line (the cursor at its end) and prints the candidates, one a line.
complete_line() {
  local line=$1
  COMP_LINE=$line
  COMP_POINT=${#line}
  read -r -a COMP_WORDS <<<"$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _merako merako "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}"
}

expect() { # expect NAME LINE [has WORD | lacks WORD | only WORDS...]...
  local name=$1 line=$2 got before=$failures
  shift 2
  got=$(complete_line "$line")
  while [ $# -gt 0 ]; do
    case $1 in
    has) grep -qxF -- "$2" <<<"$got" || { echo "FAIL $name: '$2' not offered for '$line'"; failures=$((failures + 1)); } ; shift 2 ;;
    lacks) ! grep -qxF -- "$2" <<<"$got" || { echo "FAIL $name: '$2' offered for '$line'"; failures=$((failures + 1)); } ; shift 2 ;;
    only) local want; want=$(printf '%s\n' "${@:2}" | sort); [ "$(sort <<<"$got")" = "$want" ] || { echo "FAIL $name: for '$line' got: $(tr '\n' ' ' <<<"$got") instead of: $(tr '\n' ' ' <<<"$want")"; failures=$((failures + 1)); } ; shift $# ;;
    esac
  done
  [ "$failures" = "$before" ] && echo "ok   $name"
  return 0
}

# Every pin's functions as PIN=FUNCTION, straight from the program's table; no options first.
expect "pins set offers the assignments" "merako pins set " \
  has "0=GPIO0_IN0" has "15=GPIO0_IN15" has "3=MDIO_DATA" has '1=PLL\ Out' lacks "--" lacks "--json"
count=$(complete_line "merako pins set " | wc -l)
listed=$(merako --device none pins list | grep -o '[0-9]*=' | wc -l)
[ "$count" = "$listed" ] || { echo "FAIL: $count assignments offered, merako pins list has $listed"; failures=$((failures + 1)); }
expect "a started pin narrows them" "merako pins set 3=MDIO" only "3=MDIO_DATA"
expect "a space in a name is escaped" "merako pins set 1=PLL" only '1=PLL\ Out'
expect "after one assignment, more" "merako pins set 3=MDIO_DATA 2=SPI_" only "2=SPI_NCS"
expect "options still complete with a dash" "merako pins set --" has "--json" has "--device"
# The rest is as it was.
expect "pins" "merako pins " has "list" has "set"
expect "the verbs" "merako " has "pins" has "mdio" has "--device"
expect "mdio show has --mmd" "merako mdio show --" has "--mmd" has "--json"
expect "a flag on show: options follow" "merako mdio show --mmd --" has "--json"
expect "a number after read --mmd" "merako mdio read 1 20 --mmd " only ""
expect "voltage" "merako voltage " has "3.3" has "off"
expect "list is a verb" "merako l" only "list"
expect "list probes" "merako list " has "--probe" has "--json" lacks "--device" lacks "list"
expect "--probe only for list" "merako pll get --" lacks "--probe"
[ "$failures" = 0 ] || { echo "$failures failure(s)"; exit 1; }
