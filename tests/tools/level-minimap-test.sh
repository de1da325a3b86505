#!/usr/bin/env bash
# The level tool's minimap picture: the level from above, x to the right and z up, floors and blocks told apart;
# and the layout lines it refuses.
# Usage: level-minimap-test.sh <ravx_level>
set -euo pipefail
tool=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
printf 'floor -10 -10 10 10 5\nblock 5 0 5 10 4 10\n' > "$dir/level.txt"
"$tool" "$dir/level.txt" "$dir/out"
pixel() {  # row col -> "b g r" of the 256 x 256 picture, first row at the top
  od -An -tu1 -j $((18 + ($1 * 256 + $2) * 3)) -N3 "$dir/out/minimap.tga" | tr -s ' ' | sed 's/^ //'
}
fail=0
check() {
  local got
  got=$(pixel "$1" "$2")
  if [ "$got" != "$3" ]; then echo "pixel $1,$2 ($4): got '$got', want '$3'"; fail=1; fi
}
check 32 224 "220 220 220" "the block, at +x +z: top right"
check 224 32 "84 132 118" "the floor, at -x -z: bottom left"
check 224 224 "84 132 118" "the floor at +x -z: bottom right"
[ "$(od -An -tu1 -j2 -N1 "$dir/out/minimap.tga" | tr -d ' ')" = 2 ] || { echo "not a true-colour TGA"; fail=1; }
# A surface the physics world has no material for is refused, not written as bare faces; so is a screen of no size or
# whose texture name would break the model text.
for line in 'floor -10 -10 10 10 5 marble' 'block 0 0 0 1 1 1 wood steel' 'block 0 0 0 1 1 1 occluder wood occluder' \
            'screen a.avi 1 0 1 0 0 2' 'screen a.avi 0 0 1 0 2 1' 'screen a{.avi 0 0 1 0 0 2'; do
  printf '%s\n' "$line" > "$dir/bad.txt"
  if "$tool" "$dir/bad.txt" "$dir/bad" 2>/dev/null; then echo "accepted: $line"; fail=1; fi
done
exit $fail
