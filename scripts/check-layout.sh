#!/usr/bin/env bash
# Checks the layering of the source tree (argument: its root) and fails on the first kind of breach it finds:
#  - a file includes a project header from a layer above its own. Layers, lowest first: platform/, kernel/,
#    Graphics_Engine/, network/, physics/, gui/, the game layer (sound/ world/ game/ menus/ effects/), app/.
#    tests/<folder>/ is held to the layer of <folder>; tests/common/ to platform/'s.
#  - platform/ includes anything of the project outside platform/.
#  - a file outside platform/ includes a header in <...> that is neither the C or C++ standard library nor one of
#    the portable libraries allowed beside it (zlib, minizip). Windowing, GL, sound, GUI backends and POSIX
#    interfaces belong behind platform/. tools/ (host programs) and tests/ (which drive the platform layers from
#    outside) may use what they like.
set -u
root=${1:-.}
cd "$root" || exit 2

# The C++ standard library, the C library's <c...> forms and the C headers the C++ library names.
std_headers='algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv chrono cinttypes
 climits clocale cmath codecvt compare complex concepts condition_variable coroutine csetjmp csignal cstdarg cstddef
 cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype deque exception execution expected filesystem format
 forward_list fstream functional future initializer_list iomanip ios iosfwd iostream istream iterator latch limits
 list locale map memory memory_resource mutex new numbers numeric optional ostream queue random ranges ratio regex
 scoped_allocator semaphore set shared_mutex source_location span sstream stack stdexcept stop_token streambuf
 string string_view syncstream system_error thread tuple type_traits typeindex typeinfo unordered_map unordered_set
 utility valarray variant vector version assert.h ctype.h errno.h float.h inttypes.h limits.h math.h stdarg.h
 stddef.h stdint.h stdio.h stdlib.h string.h time.h'

# Every include line as "file:line:text", then one pass that judges them all.
hits=$(find . \( -path ./.git -o -path './build*' -o -path ./.ccache \) -prune -o -type f \
  \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.c' \) -print0 \
  | xargs -0 -r grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' \
  | awk -v std="$std_headers" '
    function layer(folder) {
      if (folder == "platform") return 0
      if (folder == "kernel") return 1
      if (folder == "Graphics_Engine") return 2
      if (folder == "network") return 3
      if (folder == "physics") return 4
      if (folder == "gui") return 5
      if (folder ~ /^(sound|world|game|menus|effects)$/) return 6
      if (folder == "app") return 7
      return -1
    }
    # The layer of a path from the root; tests/<folder> counts as <folder>, tests/common as platform.
    function path_layer(path,    parts, n) {
      n = split(path, parts, "/")
      if (parts[1] == "tests") return (n > 2 && parts[2] == "common") ? 0 : (n > 2 ? layer(parts[2]) : -1)
      return n > 1 ? layer(parts[1]) : -1
    }
    BEGIN { n = split(std, names, /[ \n]+/); for (i = 1; i <= n; i++) allowed[names[i]] = 1 }
    {
      file = $0; sub(/^\.\//, "", file)
      colon = index(file, ":"); rest = substr(file, colon + 1); file = substr(file, 1, colon - 1)
      colon = index(rest, ":"); lineno = substr(rest, 1, colon - 1); text = substr(rest, colon + 1)
      if (!match(text, /[<"][^">]+[">]/)) next
      kind = substr(text, RSTART, 1); name = substr(text, RSTART + 1, RLENGTH - 2)
      split(file, parts, "/"); top = parts[1]
      if (kind == "\"") {
        if (index(name, "/") == 0) next  # a header of the files own folder
        split(name, nparts, "/")
        if (top == "platform" && nparts[1] != "platform") {
          print file ":" lineno ": platform/ includes \"" name "\" from outside platform/"; next
        }
        own = path_layer(file); target = path_layer(name)
        if (own >= 0 && target > own) print file ":" lineno ": includes \"" name "\" from a layer above its own"
      } else {
        if (top == "platform" || top == "tools" || top == "tests" || index(file, "/") == 0) next
        if (name in allowed || name == "zlib.h" || name ~ /^minizip\//) next
        print file ":" lineno ": system header <" name "> outside platform/"
      }
    }' | sort)

if [ -n "$hits" ]; then
  echo "$hits"
  exit 1
fi
echo "layout ok"
