#!/usr/bin/env bash
# The reach check: which of the game's features the running program reaches in scripted play, with the demo
# content. The real program runs under gdb, each run as the content check runs it (stepped clock, bots, headless
# on a virtual display), with a breakpoint on every probe of reach-probes.txt that reports its first hit; sound
# probes read the sounds the game logs. Prints each probe as reached (with the runs that reached it) or not.
# Usage: reach.sh <run folder> [run...]   (runs: menu, 0, 1, 2 (listen server with bots in that game mode),
#        dedicated; default all). REACH_TICKS sets a match run's length in 50 ms passes (default 2400).
# Exits 1 when a probe is reached by no run or a run does not end by itself, 2 when it cannot run.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source_root=$(dirname "$here")
run_folder=$(cd "${1:?run folder}" && pwd) || exit 2
shift
runs=("$@")
[ ${#runs[@]} -eq 0 ] && runs=(menu 0 1 2 dedicated)
command -v gdb >/dev/null || { echo "reach check: gdb is not installed"; exit 2; }
command -v xvfb-run >/dev/null || { echo "reach check: xvfb-run is not installed"; exit 2; }
ticks=${REACH_TICKS:-2400}

work=$(mktemp -d "${TMPDIR:-/tmp}/reach.XXXXXX") || exit 2
# REACH_KEEP=1 keeps the runs' folders (their logs and the debugger's output) and names them.
if [ -n "${REACH_KEEP:-}" ]; then trap 'echo "runs kept in $work"' EXIT; else trap 'rm -rf "$work"' EXIT; fi
# shellcheck source=scripts/scripted-run.sh
. "$here/scripted-run.sh"

# The probes, and the gdb commands that set a reporting breakpoint for each of the code probes.
names=() kinds=() wheres=()
commands="$work/probes.gdb"
{
  echo "set pagination off"
  echo "set confirm off"
  echo "set breakpoint pending on"
  echo "set print thread-events off"
  echo "set print inferior-events off"
  # The game's own signals and the teardown's SIGTERM go to it without stopping it.
  echo "handle SIGPIPE SIGTERM SIGINT SIGHUP SIGUSR1 SIGUSR2 SIGALRM SIGCHLD SIGWINCH nostop noprint pass"
  for s in $(seq 32 40); do echo "handle SIG$s nostop noprint pass"; done
} >"$commands"
breakpoint=0
while IFS=$'\t' read -r name kind where text; do
  case "$name" in '' | '#'*) continue ;; esac
  location=
  case "$kind" in
    fn) location=$where ;;
    at)
      line=$(grep -n -F -- "$text" "$source_root/$where" | head -1 | cut -d: -f1)
      [ -n "$line" ] || { echo "reach check: '$text' is not in $where (probe '$name')"; exit 2; }
      location="$(basename "$where"):$line" ;;
    log) where=$where ;;
    *) echo "reach check: probe '$name' has an unknown kind '$kind'"; exit 2 ;;
  esac
  names+=("$name") kinds+=("$kind") wheres+=("${location:-$where}")
  [ -n "$location" ] || continue
  breakpoint=$((breakpoint + 1))
  printf 'break %s\ncommands %d\nsilent\necho reach: %s\\n\ndisable %d\ncontinue\nend\n' \
    "$location" "$breakpoint" "$name" "$breakpoint" >>"$commands"
done <"$here/reach-probes.txt"
# The player, beside the program (which runs under gdb). In a match: Space on the loading page until the game takes
# it, then now and then a walk, a shot and a reload (the sounds nearest the ear). In the front end: past the logo, a
# new profile, then the main menu's pages as a player clicks through them (positions in the 640 x 480 window; a
# menu unit is 22.4 pixels there, the centre at 320 240), and Quit. The front end's clock steps by frames, so its
# run's pass limit is a long one that the Quit ends first.
cat >"$work/player.sh" <<'PLAYER'
#!/usr/bin/env bash
command -v xdotool >/dev/null || exec "$@"
# The game's pointer follows the mouse's relative moves: to the top left corner first, then on to the place.
click() {
  for _ in 1 2 3 4; do xdotool mousemove_relative -- -800 -800 2>/dev/null; done
  xdotool sleep 0.2 mousemove_relative $(($1 * 1000 / 640)) $(($2 * 1000 / 640)) sleep 0.3 mousedown 1 sleep 0.15 \
    mouseup 1 sleep "${3:-2}" 2>/dev/null
}
key() { xdotool key "$@" sleep 1 2>/dev/null; }
logged() { grep -q "$1" debug.log 2>/dev/null; }
if [ "$REACH_RUN" = menu ]; then
  (
    for _ in $(seq 120); do logged 'Start the game' && break; sleep 1; done
    sleep 3
    key Escape; sleep 3
    key Return; key Return; sleep 2     # a new profile under the offered name
    key Tab; key Tab; key Tab; key Return; sleep 3  # selected: the main menu
    click 320 229 3                    # Options
    click 231 148 4; key Escape        # Controls, and back
    click 231 215 4; key Escape        # Sound, and back
    click 231 182 4; key Escape        # Video, and back
    click 231 282 4; key Escape        # Game settings, and back
    key Escape; sleep 2
    click 320 195 3                    # Multiplayer
    click 320 195 6; key Escape        # its first choice (the local network's servers), and back
    key Escape; sleep 2
    click 320 296 3; key Return        # Quit, and yes
  ) &
else
  (
    for _ in $(seq 300); do logged $'^---\tStart key taken' && break; xdotool mousemove 320 240 key space 2>/dev/null; sleep 1; done
    while kill -0 $$ 2>/dev/null; do
      xdotool key Escape keydown w sleep 1.5 keyup w click 1 sleep 0.3 key r sleep 2 2>/dev/null
    done
  ) &
fi
exec "$@"
PLAYER
chmod +x "$work/player.sh"

# A crash stops the program under gdb: its stack goes to the run's output, and the run counts as failed.
printf 'run\nif $_isvoid($_exitcode)\n  echo reach: stopped\\n\n  bt 20\n  kill\nend\n' >>"$commands"

status=0
declare -A reachedBy
for run in "${runs[@]}"; do
  dir="$work/$run"
  case "$run" in
    menu)
      echo "== front end"
      stage "$dir" 40000
      args=() ;;
    dedicated)
      echo "== dedicated server with bots, team deathmatch"
      stage "$dir" "$ticks"
      args=(-profile Reach -server Reach -maps 0 -gamemode 2 -dedicated -bots -minplayers 8 -timelimit 60) ;;
    *)
      echo "== listen server with bots, game mode $run"
      stage "$dir" "$ticks"
      args=(-profile Reach -server Reach -maps 0 -gamemode "$run" -bots -minplayers 8 -timelimit 60) ;;
  esac
  printf 'Debug.LogSounds 1\nDebug.AutoDeploy 1\n' >>"$dir/Autoexec/Autoexec.cfg"
  # In the mission the player is the FK machine, whose body only the player's choice guarantees.
  [ "$run" = 1 ] && printf 'Debug.AutoDeployCast Fk\n' >>"$dir/Autoexec/Autoexec.cfg"
  RUN_TIMEOUT=1800 RUN_WRAPPER="env REACH_RUN=$run '$work/player.sh' gdb -q -batch -x '$commands' --args" play "$dir" "${args[@]}"
  rc=$?
  if grep -q '^reach: stopped' "$dir/out.txt"; then
    echo "FAIL: the run stopped on a signal:"
    sed -n '/^reach: stopped/,$p' "$dir/out.txt" | head -30
    status=1
  elif [ $rc -ne 0 ] || ! grep -qE $'^---\tMissing names: ' "$dir/debug.log" 2>/dev/null; then
    echo "FAIL: the run did not end by itself (exit $rc)"
    tail -5 "$dir/err.txt" 2>/dev/null
    status=1
  fi
  for i in "${!names[@]}"; do
    if [ "${kinds[$i]}" = log ]; then
      grep -qE -- "${wheres[$i]}" "$dir/debug.log" 2>/dev/null || continue
    else
      grep -qxF -- "reach: ${names[$i]}" "$dir/out.txt" || continue
    fi
    reachedBy[$i]="${reachedBy[$i]:-}${reachedBy[$i]:+, }$run"
  done
done

echo "== reached by the runs"
for i in "${!names[@]}"; do
  if [ -n "${reachedBy[$i]:-}" ]; then
    printf 'reached      %-22s (%s)\n' "${names[$i]}" "${reachedBy[$i]}"
  else
    printf 'NOT reached  %-22s %s\n' "${names[$i]}" "${wheres[$i]}"
    status=1
  fi
done
exit $status
