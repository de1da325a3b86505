#!/bin/bash
# The player's first seconds after each spawn in single player, as a player who stands still at his base meets them:
# the real program on a virtual X11 display (one run per seed, side by side), the demo level's single-player mission
# with its bots (three of the player's side, four machines) and a 15 s respawn wave, the player deployed by
# Debug.AutoDeploy and never moved. Each life is read from the local soldier's trace (a line per 0.5 s of game time)
# and the player's death lines; a life that outlasts 10 s counts as safe whatever ends it later, and one cut short
# by the end of the run before 10 s counts not at all. A picture of the player's view is taken 2 s and 9 s of game
# time into each life with the game's own screenshot key (spawn-<life>-<seconds>s.bmp in the run's folder), to see who
# stands near him.
#
#   tests/ai/e2e/spawn-safety.sh [build folder] [seconds of game time] [seeds...]
# e.g. tests/ai/e2e/spawn-safety.sh build 180 1 2 3 4
set -u
build=$(cd "${1:-build}" && pwd)
seconds=${2:-180}
shift $(($# > 2 ? 2 : $#))
seeds=${*:-1 2 3 4}
run_folder=$build/run
source "$(dirname "$0")/../../../scripts/scripted-run.sh"
work=$(mktemp -d /tmp/spawn-safety.XXXXXX)
# Runs the program on the virtual display with a watcher beside it that reads the life count and length from the
# log, as the summary below does, and grabs the screen at the marks.
cat >"$work/watch.sh" <<'WATCH'
#!/bin/bash
(
  shot=""
  taken=0
  while sleep 0.3; do
    [ -e debug.log ] || continue
    read -r life lines < <(awk '/Local soldier:/ { n++ } /Death: slot [0-9]+ "P" / { life++; n = 0 } END { print life + 1, n + 0 }' debug.log)
    # The load page waits for a player's touch before it shows the world; F12 (the pop-up's back key) moves nobody.
    if [ -z "$shot" ] && [ "$lines" -ge 1 ]; then
      xdotool key F12 2>/dev/null
      shot=" "
    fi
    for mark in 4 18; do
      name="spawn-$life-$((mark / 2))s.bmp"
      if [ "$lines" -ge $mark ] && [[ $shot != *"$name"* ]]; then
        # The game numbers its pictures from 0 and never overwrites one: the list names them after the run.
        xdotool key Print 2>/dev/null
        echo "ScreenShot_$taken.bmp $name" >>shots.txt
        taken=$((taken + 1))
        shot="$shot $name"
      fi
    done
  done
) &
watcher=$!
"$@"
rc=$?
kill $watcher
[ ! -f shots.txt ] || while read -r file name; do [ ! -f "$file" ] || mv "$file" "$name"; done <shots.txt
exit $rc
WATCH
chmod +x "$work/watch.sh"
for seed in $seeds; do
  stage "$work/$seed" 0
  # Later lines hold: a pass is 20 ms here, as in the bot bench.
  printf 'Debug.StepClockMs 20\nDebug.QuitAfterTicks %d\nDebug.AutoDeploy 1\nDebug.TraceLocalSoldierMs 500\nGamePlay.RespawnWaveTime 15\nGamePlay.BotSeed %d\n' \
    $((seconds * 50)) "$seed" >>"$work/$seed/Autoexec/Autoexec.cfg"
  RUN_TIMEOUT=$((seconds * 20 + 300)) RUN_WRAPPER="$work/watch.sh" play "$work/$seed" -profile P -server SP -maps 0 -gamemode 3 -bots -minplayers 8 \
    -teambalancing 5 -timelimit 20 &
done
wait
spawns=0 early=0
for seed in $seeds; do
  read -r s e lives < <(awk '
    /Local soldier:/ { life++ }
    /Death: slot [0-9]+ "P" / { sub(/.*"P" /, ""); lives = lives sprintf(" %.1fs %s", life / 2, $0); n++; if (life < 20) e++; life = 0 }
    END { if (life >= 20) { n++; lives = lives sprintf(" %.1fs alive", life / 2) } print n + 0, e + 0, lives }
  ' "$work/$seed/debug.log")
  echo "seed $seed: $s spawns, $e killed within 10 s:$lives"
  spawns=$((spawns + s)) early=$((early + e))
done
echo "spawns $spawns, killed within 10 s $early (runs in $work)"
