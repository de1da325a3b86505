#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole suite: the normal build with every test, then a clang
# build with AddressSanitizer (leak checking on) and UndefinedBehaviorSanitizer that also runs the fuzz targets
# briefly. The sanitizer build runs beside the first build and suite, at a lower priority: most of that suite waits
# on real clocks and leaves the cores idle. Any failure in either part fails the run; both parts always run.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/deps.sh"
# Whatever the build and the tests take from the system must come from deps.sh's packages.
"$root/scripts/check-deps.sh" "$root"
jobs=$(nproc)
export CCACHE_DIR=${CCACHE_DIR:-$root/.ccache}

start=$SECONDS
stamp() { echo "== $1 ($((SECONDS - start)) s)"; }
sanitize=1
[ "${RAVX_SKIP_SANITIZE:-0}" != 1 ] || sanitize=0
failed=()

# Known long tests start first, so that none of them ends the run alone; ctest keeps its own figures from then on.
# seed_costs <build folder> <column of the figures: 2 the first build, 3 the sanitizer build>
seed_costs() {
  local costs=$1/Testing/Temporary/CTestCostData.txt
  [ -f "$costs" ] && return
  mkdir -p "$(dirname "$costs")"
  { grep -vE '^[[:space:]]*(#|$)' "$root/tests/long-tests.txt" | awk -v c="$2" '$c > 0 { print $1, 1, $c }'
    echo ---; } >"$costs"
}

# The sanitizer build is the longest path of a run from a cold compiler cache: it starts with the first build, at
# a lower priority, and takes the cores that build leaves idle (its serial steps and links) and then those of the
# first suite.
mkdir -p "$root/build"
asan_log=$root/build/sanitizer-build.log
if [ $sanitize = 1 ]; then
  stamp "sanitizer build starts beside the first build and its tests (its output follows them)"
  # The drawing tests run in the first build only: the GL driver itself is not built for the sanitizers. So do the
  # runs of the game on an X11 display (the window tests, the scripted play, the join through the launcher): the
  # leak checker's stop-the-world tracer sometimes faults on the X driver's threads at exit.
  # Its hundred programs are linked by gold (binutils): under half of the default linker's processor time on the
  # instrumented programs, and links are never cached.
  # Its suite runs each program's short cases in batches, a few processes per program: an instrumented process
  # costs about half a second of processor to start and to check for leaks at its end, more than most cases.
  # The long physics scenes (a minute of game time each on the hill field) run in the first build only:
  # instrumented they take minutes apiece, and they test the same code. So does the join through the browser, which
  # plays the game on an X11 display. The seeded team match is played there by the test of the server without the
  # viewers' work; the test that plays it twice more to compare is left to the first build.
  skip_cases='*HillDrop*;*HillField*;ListenJoin.TheJoinedPlayersGoOnThroughTwoMapChanges'
  skip_cases+=';BotMatch.TeamDeathmatchReachesTheFloorsAndTheSameSeedPlaysTheSameMatch'
  CC=clang CXX=clang++ nice -n 10 "$root/scripts/build.sh" build-asan -DRAVX_TESTS=ON -DRAVX_BENCH=OFF \
    -DRAVX_GL_TESTS=OFF -DRAVX_X11_TESTS=OFF -DRAVX_SANITIZE=ON -DRAVX_FUZZ=ON -DRAVX_FUZZ_SECONDS=12 \
    -DRAVX_TEST_BATCHES=ON "-DRAVX_TEST_SKIP=$skip_cases" \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=gold \
    -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" -DCMAKE_C_FLAGS_DEBUG="-O0 -g1" >"$asan_log" 2>&1 &
  asan_build=$!
fi

stamp build
if "$root/scripts/build.sh" build -DRAVX_TESTS=ON; then
  stamp tests
  seed_costs "$root/build" 2
  (cd "$root/build" && ctest -j "$jobs" --output-on-failure --timeout 600) || failed+=(tests)
else
  failed+=(build)
fi

if [ $sanitize = 1 ]; then
  stamp "sanitizer build (waiting)"
  asan_built=1
  wait "$asan_build" || asan_built=0
  # gold names each of the sanitizer runtime's local symbols that the compiler asks it to export, in every program.
  grep -v "ld.gold: warning: Cannot export local symbol '__asan_" "$asan_log" || true
  if [ $asan_built = 1 ]; then
    stamp "sanitizer tests"
    # Leak checking is on; the suppressions for system libraries come with the tests' environment (cmake/Ravx.cmake).
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    # The content check plays the game on an X11 display: the first build runs it (the cases it leaves out are
    # above).
    skip='tools\.contentcheck$'
    seed_costs "$root/build-asan" 3
    # Half as many tests again as cores: the long cases wait on the games' clocks and their programs' starts, not
    # computing all the time.
    (cd "$root/build-asan" && ctest -j $((jobs * 3 / 2)) --output-on-failure --timeout 900 -E "$skip") ||
      failed+=("sanitizer tests")
  else
    failed+=("sanitizer build")
  fi
fi
stamp done
if [ ${#failed[@]} != 0 ]; then
  echo "== FAILED: ${failed[*]}"
  exit 1
fi
