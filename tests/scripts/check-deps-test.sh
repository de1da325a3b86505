#!/usr/bin/env bash
# Runs scripts/check-deps.sh (first argument) on the project (second argument) and on small trees: the project's
# list passes and fails with a needed package taken out of a copy; a header no package provides, and programs that
# a script or a test starts, fail with their names. The third argument is the check's cache folder.
set -u
script=$1
project=$2
cache=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# expect <exit code> <text the output must hold> <description> <root> <list>
expect() {
  local output code
  output=$("$script" "$4" "$5" "$cache" 2>&1)
  code=$?
  if [ "$code" != "$1" ] || ! grep -qF -- "$2" <<<"$output"; then
    echo "FAIL: $3 (exit $code)"
    echo "$output"
    failures=$((failures + 1))
  fi
}

expect 0 "dependencies ok" "the project's list passes" "$project" "$project/scripts/deps.sh"
sed 's/ libssl-dev\b//' "$project/scripts/deps.sh" >"$work/no-ssl.sh"
expect 1 "needs package libssl-dev" "the list without libssl-dev fails" "$project" "$work/no-ssl.sh"
expect 1 'header <openssl/hmac.h> (platform/listing/ListMaster.cpp' "the failure names the header and its file" \
  "$project" "$work/no-ssl.sh"

# A small tree: the base system and the project's list, one source, one script, one test that runs a program.
make_tree() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree/src" "$work/tree/scripts" "$work/tree/tests"
  printf 'cmake_minimum_required(VERSION 3.25)\nproject(t CXX)\n' >"$work/tree/CMakeLists.txt"
  printf '#include <cstdio>\n#include <zlib.h>\n#include "src/Own.h"\n' >"$work/tree/src/Main.cpp"
  printf '#!/usr/bin/env bash\nset -e\nif grep -q x y; then cat z | sort; fi\n' >"$work/tree/scripts/run.sh"
  printf '#include <cstdlib>\nint main() { return std::system("DISPLAY=:1 xdotool key a >/dev/null"); }\n' \
    >"$work/tree/tests/Keys.cpp"
}
make_tree
expect 0 "dependencies ok" "a small tree passes with the project's list" "$work/tree" "$project/scripts/deps.sh"

make_tree
printf '#include <ravx_absent/none.h>\n' >>"$work/tree/src/Main.cpp"
expect 1 "header <ravx_absent/none.h> (src/Main.cpp:4): not installed" "a header nothing provides fails" \
  "$work/tree" "$project/scripts/deps.sh"

make_tree
sed 's/ xdotool\b//' "$project/scripts/deps.sh" >"$work/no-xdotool.sh"
expect 1 "program xdotool (tests/Keys.cpp): needs package xdotool" "a program a test runs, unlisted, fails" \
  "$work/tree" "$work/no-xdotool.sh"

make_tree
rm "$work/tree/tests/Keys.cpp"
printf 'timeout 5 xdotool search --name x\n' >>"$work/tree/scripts/run.sh"
expect 1 "program xdotool (scripts/run.sh): needs package xdotool" "a program a script runs, unlisted, fails" \
  "$work/tree" "$work/no-xdotool.sh"

make_tree
rm "$work/tree/tests/Keys.cpp"
printf '# xdotool is named in a comment\necho "xdotool"\nprintf "%%s" xdotool\n' >>"$work/tree/scripts/run.sh"
expect 0 "dependencies ok" "a program only named, not run, is no dependency" "$work/tree" "$work/no-xdotool.sh"

# Programs the CMake files start while configuring, themselves or through a shell.
for call in 'execute_process(COMMAND xdotool version OUTPUT_QUIET)' \
            'execute_process(COMMAND sh -c "xdotool version" OUTPUT_QUIET)'; do
  make_tree
  rm "$work/tree/tests/Keys.cpp"
  echo "$call" >>"$work/tree/CMakeLists.txt"
  expect 1 "program xdotool (CMakeLists.txt): needs package xdotool" "a program CMake runs, unlisted, fails: $call" \
    "$work/tree" "$work/no-xdotool.sh"
done

if [ "$failures" != 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "all cases passed"
