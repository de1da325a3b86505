# The scripted runs of the real program shared by the content check and the reach check (sourced, not run).
# stage <dir> <ticks>: a copy of $run_folder in <dir> whose game runs on a stepped clock for <ticks> passes of 50 ms
# and lists the names it missed at shutdown, with a window of a fixed size and a listing of its own.
# play <dir> <arguments...>: the program in <dir>, headless on a virtual display, in a network namespace of its own
# where one can be made; $RUN_WRAPPER (e.g. a debugger's command line) goes before it.

stage() {
  local dir=$1
  mkdir -p "$dir"
  cp -r "$run_folder"/. "$dir"/
  rm -f "$dir/debug.log"
  local passes=$2
  printf '\nDebug.StepClockMs 50\nDebug.QuitAfterGameOver 1\nDebug.QuitAfterTicks %d\nGamePlay.BotSeed 7\nDebug.MissingFiles 1\n' \
    "$passes" >>"$dir/Autoexec/Autoexec.cfg"
  printf '%s\n' 'SOFTWARE\Morvane\ravxgame\D3D_Adapter=dword:0' 'SOFTWARE\Morvane\ravxgame\D3D_Width=dword:640' \
    'SOFTWARE\Morvane\ravxgame\D3D_Height=dword:480' 'SOFTWARE\Morvane\ravxgame\D3D_BitDepth=dword:32' \
    'SOFTWARE\Morvane\ravxgame\D3D_VSync=dword:0' 'SOFTWARE\Morvane\ravxgame\D3D_Trilinear=dword:1' >"$dir/registry.txt"
  printf '%s\n' 'GameName=ravonix3' 'SecretKey=tEst42' 'Master=' 'Broadcast=127.255.255.255' >"$dir/Autoexec/Listing.txt"
}

play() {
  local dir=$1
  shift
  local inner="cd '$dir' && RAVX_REGISTRY='$dir/registry.txt' XDG_CONFIG_HOME='$dir/config' \
RAVX_LISTING_SETTINGS='$dir/Autoexec/Listing.txt' ALSOFT_DRIVERS=null \
timeout ${RUN_TIMEOUT:-600} xvfb-run -a -s '-screen 0 1024x768x24' ${RUN_WRAPPER:-} ./Ravx $* >out.txt 2>err.txt"
  if unshare -rn true 2>/dev/null; then
    unshare -rn bash -c "ip link set lo up && $inner"
  else
    bash -c "$inner"
  fi
}
