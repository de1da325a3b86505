#!/usr/bin/env bash
# Installs what is missing, builds the game and runs it from its run folder. Arguments go to the game.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/deps.sh"
RAVX_TARGET=game "$root/scripts/build.sh" build
cd "$root/build/run"
# Without a display the game still runs, drawing offscreen.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
fi
exec ./Ravx "$@"
