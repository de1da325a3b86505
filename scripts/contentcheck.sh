#!/usr/bin/env bash
# The content check: fails, listing them, on every file, page, element and language key the program asks for and
# the content lacks, and on every error line of its log.
#  1. Every data file of the run folder is read through the game's own readers (ravx_contentcheck).
#  2. The real program runs scripted: the front end alone, a listen server with bots in each game mode and a
#     dedicated server with bots, on a stepped clock for a minute of game time each, headless on a virtual display, in a network namespace of its
#     own, with "Debug.MissingFiles 1" so that it lists at shutdown every name it asked for and did not get.
# Usage: contentcheck.sh <run folder> <ravx_contentcheck> [run...]   (runs: menu, 0, 1, 2, dedicated; default all)
set -u
run_folder=$(cd "${1:?run folder}" && pwd) || exit 2
checker=${2:?ravx_contentcheck}
shift 2
runs=("$@")
[ ${#runs[@]} -eq 0 ] && runs=(menu 0 1 2 dedicated)
mode_names=(Domination Mission TeamDeathmatch)

status=0
echo "== data files of $run_folder"
if ! "$checker" "$run_folder"; then status=1; fi

work=$(mktemp -d "${TMPDIR:-/tmp}/contentcheck.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT

# shellcheck source=scripts/scripted-run.sh
. "$(dirname "$0")/scripted-run.sh"

for run in "${runs[@]}"; do
  dir="$work/$run"
  if [ "$run" = menu ]; then
    echo "== front end"
    stage "$dir" 200
    play "$dir"
  elif [ "$run" = dedicated ]; then
    # Bots only, as a dedicated server hosts them: they take every weapon of their casts.
    echo "== dedicated server with bots, TeamDeathmatch"
    stage "$dir" 1200
    play "$dir" -profile Check -server Check -maps 0 -gamemode 2 -dedicated -bots -minplayers 6 -teambalancing 5 -timelimit 1
  else
    echo "== listen server with bots, ${mode_names[$run]:-mode $run}"
    stage "$dir" 1200
    play "$dir" -profile Check -server Check -maps 0 -gamemode "$run" -bots -minplayers 4 -teambalancing 5 -timelimit 1
  fi
  rc=$?
  log="$dir/debug.log"
  if [ ! -f "$log" ]; then
    echo "FAIL: no debug.log (exit $rc)"
    status=1
    continue
  fi
  # The names the program missed, its error lines, and a machine spawned without the body its model should carry.
  found=$( (grep -E $'^---\tMissing ' "$log" | grep -vE $'^---\tMissing names: '; grep -E '^(\*\*\*|!!!)' "$log"
    grep -E $'^---\t(FK|HK) fizika : \\(nil\\)' "$log") | sort -u)
  if [ -n "$found" ]; then
    printf '%s\n' "$found" | sed 's/^/FAIL: /'
    status=1
  fi
  if ! grep -qE $'^---\tMissing names: ' "$log"; then
    echo "FAIL: the program wrote no missing-names report (exit $rc; it did not shut down in order)"
    status=1
  fi
  if [ "$rc" -ne 0 ]; then
    echo "FAIL: the program ended with $rc"
    tail -5 "$dir/err.txt" 2>/dev/null
    status=1
  fi
done
[ $status -eq 0 ] && echo "content check: nothing missing"
exit $status
