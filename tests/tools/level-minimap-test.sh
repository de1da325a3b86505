#!/usr/bin/env bash
# The level tool's minimap picture: the level from above, x to the right and z up, floors and blocks told apart; the
# front end's map preview, the same picture at 128 x 128; and the layout lines it refuses.
# Usage: level-minimap-test.sh <ravx_level>
set -euo pipefail
tool=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
printf 'floor -10 -10 10 10 5\nblock 5 0 5 10 4 10\n' > "$dir/level.txt"
"$tool" "$dir/level.txt" "$dir/out"
pixel() {  # file size row col -> "b g r" of the size x size picture, first row at the top
  od -An -tu1 -j $((18 + ($3 * $2 + $4) * 3)) -N3 "$dir/out/$1" | tr -s ' ' | sed 's/^ //'
}
fail=0
for picture in "minimap.tga 256" "little.tga 128"; do
  set -- $picture
  file=$1 size=$2 q=$(($2 / 8))
  check() {
    local got
    got=$(pixel "$file" "$size" "$1" "$2")
    if [ "$got" != "$3" ]; then echo "$file pixel $1,$2 ($4): got '$got', want '$3'"; fail=1; fi
  }
  check $q $((size - q)) "220 220 220" "the block, at +x +z: top right"
  check $((size - q)) $q "84 132 118" "the floor, at -x -z: bottom left"
  check $((size - q)) $((size - q)) "84 132 118" "the floor at +x -z: bottom right"
  [ "$(od -An -tu1 -j2 -N1 "$dir/out/$file" | tr -d ' ')" = 2 ] || { echo "$file: not a true-colour TGA"; fail=1; }
  [ "$(od -An -tu2 -j12 -N4 "$dir/out/$file" | tr -s ' ' | sed 's/^ //')" = "$size $size" ] ||
    { echo "$file: not $size x $size"; fail=1; }
done
# A surface the physics world has no material for is refused, not written as bare faces; so is a screen of no size or
# whose texture name would break the model text.
for line in 'floor -10 -10 10 10 5 marble' 'block 0 0 0 1 1 1 wood steel' 'block 0 0 0 1 1 1 occluder wood occluder' \
            'screen a.avi 1 0 1 0 0 2' 'screen a.avi 0 0 1 0 2 1' 'screen a{.avi 0 0 1 0 0 2'; do
  printf '%s\n' "$line" > "$dir/bad.txt"
  if "$tool" "$dir/bad.txt" "$dir/bad" 2>/dev/null; then echo "accepted: $line"; fail=1; fi
done
exit $fail
