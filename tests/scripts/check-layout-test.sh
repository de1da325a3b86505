#!/usr/bin/env bash
# Runs scripts/check-layout.sh (first argument) on small trees: a sound one passes, and each breach fails with a
# line that names the file.
set -u
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# make_tree: a sound tree, each layer including the one below it.
make_tree() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree"/{platform/win,kernel,Graphics_Engine,game,app,tools,tests/kernel,tests/common}
  cd "$work/tree" || exit 2
  printf '#include <cstdint>\n' >platform/Types.h
  printf '#include <SDL.h>\n#include "platform/Types.h"\n#include "Window.h"\n' >platform/win/Window.cpp
  printf '#include <vector>\n#include <zlib.h>\n#include "platform/win/Window.h"\n' >kernel/Log.cpp
  printf '#include "kernel/Log.h"\n' >Graphics_Engine/Render.cpp
  printf '#include "Graphics_Engine/Render.h"\n#include "kernel/Log.h"\n' >game/Game.cpp
  printf '#include "game/Game.h"\n' >app/Main.cpp
  printf '#include <SDL.h>\n' >tools/Packer.cpp
  printf '#include <unistd.h>\n#include "kernel/Log.h"\n#include "tests/common/Help.h"\n' >tests/kernel/LogTest.cpp
}

# expect <exit code> <text the output must hold> <description>
expect() {
  local output code
  output=$("$script" "$work/tree" 2>&1)
  code=$?
  if [ "$code" != "$1" ] || ! grep -qF -- "$2" <<<"$output"; then
    echo "FAIL: $3 (exit $code)"
    echo "$output"
    failures=$((failures + 1))
  fi
}

make_tree
expect 0 "layout ok" "a sound tree passes"

make_tree
printf '#include "game/Game.h"\n' >>kernel/Log.cpp
expect 1 'kernel/Log.cpp:4: includes "game/Game.h" from a layer above its own' "an include up a layer fails"

make_tree
printf '#include "app/GameApplication.h"\n' >>game/Game.cpp
expect 1 'game/Game.cpp:3: includes "app/GameApplication.h"' "the game layer including the program frame fails"

make_tree
printf '#include "tests/Graphics_Engine/Fixture.h"\n' >>tests/kernel/LogTest.cpp
expect 1 'tests/kernel/LogTest.cpp:4:' "a test including a higher folder's test helper fails"

make_tree
printf '#include "kernel/Types.h"\n' >>platform/win/Window.cpp
expect 1 'platform/win/Window.cpp:4: platform/ includes "kernel/Types.h"' "platform including kernel fails"

for header in 'backends/imgui_impl_sdl2.h' 'SDL.h' 'GL/gl.h' 'unistd.h' 'X11/Xlib.h'; do
  make_tree
  printf '#include <%s>\n' "$header" >>Graphics_Engine/Render.cpp
  expect 1 "Graphics_Engine/Render.cpp:2: system header <$header> outside platform/" "<$header> outside platform fails"
done

if [ "$failures" != 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "all cases passed"
