#!/usr/bin/env bash
# Installs what is missing, builds the game and runs it from its run folder: without arguments the launcher (its
# Play starts the game from the same folder), with arguments the game itself, which gets them.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/deps.sh"
RAVX_TARGET=game "$root/scripts/build.sh" build
cd "$root/build/run"
# Without a display the game still runs, drawing offscreen; the launcher's windows need one.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
elif [ $# -eq 0 ]; then
  exec ./launcher
fi
exec ./Ravx "$@"
