#!/usr/bin/env bash
# The reach check: which of the game's features the running program reaches in scripted play, with the demo
# content. The real program runs under gdb, each run as the content check runs it (stepped clock, bots, headless
# on a virtual display), with a breakpoint on every probe of reach-probes.txt that reports its first hit; sound
# probes read the sounds the game logs. Prints each probe as reached (with the runs that reached it) or not.
# Usage: reach.sh <run folder> [run...]   (runs: menu, 0, 1, 2 (listen server with bots in that game mode),
#        dedicated, drive (single player: the player drives his car into a body); default all). REACH_TICKS sets a
#        match run's length in 50 ms passes (default 2400).
# Exits 1 when a probe is reached by no run or a run does not end by itself, 2 when it cannot run.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source_root=$(dirname "$here")
run_folder=$(cd "${1:?run folder}" && pwd) || exit 2
shift
runs=("$@")
[ ${#runs[@]} -eq 0 ] && runs=(menu 0 1 2 dedicated drive)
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
# new profile, then the main menu's pages as a player clicks through them, each left by its Back entry, and Quit.
# Positions are in the 640 x 480 window, from the pages in MenuDatas/menu.dat: a menu unit is 22.4 pixels there,
# the centre at 320 240 and up the positive y; a label is hit on its text, which stands on its y_pos (a label
# button's text about one unit below its y_pos, centred), so a click goes a third of a unit above that. The front end's clock steps by frames, so its
# run's pass limit is a long one that the Quit ends first.
cat >"$work/player.sh" <<'PLAYER'
#!/usr/bin/env bash
command -v xdotool >/dev/null || exec "$@"
# The game's pointer follows the mouse's relative moves: to the top left corner first, then on to the place.
click() {
  for _ in 1 2 3 4; do xdotool mousemove_relative -- -800 -800 2>/dev/null; done
  # The pointer rests on the element before the press: a label takes the press only once it has the focus.
  xdotool sleep 0.2 mousemove_relative $(($1 * 1000 / 640)) $(($2 * 1000 / 640)) sleep 1 mousedown 1 sleep 0.15 \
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
    click 320 162 5; click 432 443     # Controls (the tabs), and Back
    click 320 196 5; click 432 398     # Video, and Back
    click 320 230 5; click 432 375     # Sound (the pipe), and Back
    click 320 297 5; click 432 387     # Game settings, and Back
    click 320 341 3                    # Back to the main menu
    click 320 195 3                    # Multiplayer
    click 320 207 8; click 488 431     # the local network's servers (the counter), and Back
    click 320 331 3                    # Back to the main menu
    click 320 296 3; key Return        # Quit, and yes
  ) &
elif [ "$REACH_RUN" = drive ]; then
  (
    # Single player, steered by the soldier's logged place ("Local soldier: x y z ... vehicle v ... hud h"):
    # Escape takes the player from the team screen to play; he walks out of the green base's respawn point along
    # the way past his side's car (at 27 27), back with S when he passed it, and in with E beside it. Then he drives
    # across the yard into the red side's car (past the gun base, which stops a car), holding A or D while the way
    # the car went since the last look parts from the way to the next goal by more than 15 degrees, backing off a
    # wall that stops it, until the car touches a body.
    # x z (cm), vehicle, HUD mode, and the speed between the last two places (cm per s: they are 100 ms apart).
    trace() { grep -a $'^---\tLocal soldier: ' debug.log 2>/dev/null | tail -2 |
      awk '{ v = sqrt(($4 - x) ^ 2 + ($6 - z) ^ 2) * 1000; x = $4; z = $6 }
           END { printf "%d %d %d %d %d\n", x * 100, z * 100, $10, $17, (NR > 1 ? v : 0) }'; }
    for _ in $(seq 300); do logged $'^---\tLocal soldier: ' && break; xdotool mousemove 320 240 key space 2>/dev/null; sleep 1; done
    xdotool mousemove 320 240 2>/dev/null  # the keys go to the window under the pointer
    held=w moving=0 nearest=100000000 vehicle=-1
    for _ in $(seq 1500); do
      kill -0 $$ 2>/dev/null || break
      read -r x z vehicle hud _ < <(trace)
      [ "${vehicle:--1}" -ge 0 ] && break
      if [ "${hud:-0}" != 0 ]; then
        [ $moving = 1 ] && xdotool keyup $held 2>/dev/null
        moving=0; xdotool keydown Escape sleep 0.15 keyup Escape 2>/dev/null; sleep 1.5; continue
      fi
      d=$(awk -v x="$x" -v z="$z" 'BEGIN { printf "%d", sqrt((x - 2700) ^ 2 + (z - 2700) ^ 2) }')
      if [ "$d" -lt 380 ]; then
        [ $moving = 1 ] && xdotool keyup $held 2>/dev/null
        moving=0; xdotool keydown e sleep 0.15 keyup e 2>/dev/null; sleep 1.5; continue
      fi
      if [ "$d" -gt $((nearest + 50)) ]; then
        [ $moving = 1 ] && xdotool keyup $held 2>/dev/null
        if [ $held = w ]; then held=s; else held=w; fi
        moving=0 nearest=$d
      fi
      [ $moving = 0 ] && { xdotool keydown $held 2>/dev/null; moving=1; }
      [ "$d" -lt "$nearest" ] && nearest=$d
      sleep 0.2
    done
    xdotool keyup $held 2>/dev/null
    read -r px pz _ _ _ < <(trace)
    turn= stuck=0 gas=w
    # The way, in centimetres: ahead out of the base, west along the open row z = -2..-5, then at the red car.
    goals=(2700 -200 -2000 -500 -3600 -1400) gx=2700 gz=-200
    xdotool keydown w 2>/dev/null
    for _ in $(seq 900); do
      kill -0 $$ 2>/dev/null || break
      logged $'^---\tTurret car [0-9]* touches body' && break
      sleep 0.3
      read -r x z _ _ speed < <(trace)
      if [ ${#goals[@]} -gt 2 ] && [ $(((x - gx) * (x - gx) + (z - gz) * (z - gz))) -lt 250000 ]; then
        goals=("${goals[@]:2}")
        gx=${goals[0]} gz=${goals[1]}
      fi
      # The angle from the car's way to the goal in thousandths of a radian (to the right positive), or "still".
      err=$(awk -v px="$px" -v pz="$pz" -v x="$x" -v z="$z" -v gx=$gx -v gz=$gz 'BEGIN {
        hx = x - px; hz = z - pz; tx = gx - x; tz = gz - z
        if (hx * hx + hz * hz < 400) print "still"
        else printf "%d\n", 1000 * atan2(hx * tz - hz * tx, hx * tx + hz * tz) }')
      if [ "$err" = still ]; then
        stuck=$((stuck + 1))
        [ $stuck -ge 6 ] && { xdotool keyup w keydown s sleep 1.5 keyup s keydown w 2>/dev/null; gas=w stuck=0; }
        continue
      fi
      stuck=0 px=$x pz=$z want=
      if [ "$err" -gt 260 ]; then want=d; elif [ "$err" -lt -260 ]; then want=a; fi
      if [ "$want" != "$turn" ]; then
        [ -n "$turn" ] && xdotool keyup "$turn" 2>/dev/null
        [ -n "$want" ] && xdotool keydown "$want" 2>/dev/null
        turn=$want
      fi
      # At a walker's pace, and off the gas while the goal is more than 60 degrees aside.
      if [ "${err#-}" -gt 1050 ] || [ "$speed" -gt 500 ]; then
        [ "$gas" = w ] && xdotool keyup w 2>/dev/null; gas=
      elif [ "$gas" != w ]; then
        xdotool keydown w 2>/dev/null; gas=w
      fi
    done
    xdotool keyup w ${turn:+keyup $turn} 2>/dev/null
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
    drive)
      echo "== single player: the player drives his side's car into a body"
      # The clock steps by 10 ms here, so that the player, who looks at the car's place a few times a second,
      # steers it before it has gone far; as many more passes make the run as long.
      stage "$dir" $((ticks * 5))
      printf 'Debug.StepClockMs 10\nDebug.TraceLocalSoldierMs 100\n' >>"$dir/Autoexec/Autoexec.cfg"
      args=(-profile Reach -server Reach -maps 0 -gamemode 3) ;;
    *)
      echo "== listen server with bots, game mode $run"
      stage "$dir" "$ticks"
      args=(-profile Reach -server Reach -maps 0 -gamemode "$run" -bots -minplayers 8 -timelimit 60) ;;
  esac
  printf 'Debug.LogSounds 1\nDebug.LogVehicleContacts 1\nDebug.AutoDeploy 1\n' >>"$dir/Autoexec/Autoexec.cfg"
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
