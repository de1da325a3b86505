#!/usr/bin/env bash
# Checks that the package list of scripts/deps.sh covers what the build and the tests take from the system:
#  - every find_package and pkg_check_modules of the CMake files (the files they find: libraries, .pc files,
#    programs, the toolchain),
#  - every header the sources and tests include in <...>,
#  - every program the scripts, the CMake files and the tests start (words in command position of the shell
#    scripts and of the C++ string literals, which the tests hand to the shell).
# Each is mapped to its Debian package with dpkg -S. It fails, naming the package, when that package is neither in
# the list, nor pulled in by a listed package (Depends and Pre-Depends, recursively, the first of alternatives), nor
# part of the base system (Essential or Priority required); and it fails when no installed package provides it.
# Usage: scripts/check-deps.sh [root] [deps file] [cache folder]
# The package relations, the CMake probe and the package look-ups are slow, so they are kept in the cache folder,
# keyed by their inputs and the state of the package databases.
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
list=${2:-$root/scripts/deps.sh}
cache=${3:-${RAVX_DEPS_CACHE:-$root/build/deps-check}}
mkdir -p "$cache"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

db_state=$(stat -c '%Y %s' /var/lib/dpkg/status /var/cache/apt/pkgcache.bin /var/lib/apt/lists 2>/dev/null | tr '\n' ' ' || true)
key() { { echo "$db_state"; cat "$@"; } | md5sum | cut -c1-16; }

# The listed packages: the words of the packages=( ... ) array.
sed -n '/^packages=(/,/)/p' "$list" | sed -e 's/^packages=(//' -e 's/)//' -e 's/#.*//' | tr -s ' \t' '\n' |
  grep -v '^$' | sort -u >"$work/listed"
[ -s "$work/listed" ] || { echo "no packages=( ... ) list in $list"; exit 2; }

# The closure of the list. apt-cache depends gives each package's dependencies; of a group of alternatives (lines
# marked '|') apt installs the first, of a virtual package the first provider. The edges found are kept for the
# state of the package databases, so another list (a test's copy) asks apt only about packages new to it.
edges=$cache/edges-$(key /dev/null)
touch "$edges"
closure() {  # the closure of the packages in $work/listed over the edges known, into $work/closure
  awk -F'\t' 'FILENAME == ARGV[1] { if ($2 != "") deps[$1] = deps[$1] " " $2; known[$1] = 1; next }
    { want[$1] = 1 }
    END {
      do { grown = 0
        for (p in want) { n = split(deps[p], d, " "); for (i = 1; i <= n; i++) if (!(d[i] in want)) { want[d[i]] = 1; grown = 1 } }
      } while (grown)
      for (p in want) print p (p in known ? "" : "\tnew")
    }' "$edges" "$work/listed" | sort >"$work/closure"
}
closure
while grep -q $'\tnew$' "$work/closure"; do
  grep $'\tnew$' "$work/closure" | cut -f1 >"$work/next"
  xargs apt-cache depends --no-recommends --no-suggests --no-conflicts --no-breaks --no-replaces --no-enhances \
    <"$work/next" 2>/dev/null | awk '
      /^[^ ]/ { pkg = $1; sub(/:any$/, "", pkg); print pkg "\t"; skip_alt = 0; want_provider = 0; next }
      /^    / { if (want_provider) { print pkg "\t" $1; want_provider = 0 } next }
      /^  *\|?(Pre)?Depends: / {
        alt = ($0 ~ /^ *\|/)
        name = $2; sub(/:any$/, "", name)
        if (!skip_alt) {
          if (name ~ /^</) want_provider = 1; else { print pkg "\t" name; want_provider = 0 }
        } else want_provider = 0
        skip_alt = alt  # the later members of a group are not installed
        next
      }' >"$work/found"
  # Packages apt does not know still count as known: they have no dependencies to follow.
  sed 's/$/\t/' "$work/next" >>"$work/found"
  sort -u "$edges" "$work/found" >"$work/edges" && mv "$work/edges" "$edges"
  closure
done
closure_file=$work/closure
# The base system: what every Debian root has.
dpkg-query -W -f='${Package} ${Essential} ${Priority}\n' 2>/dev/null |
  awk '$2 == "yes" || $3 == "required" { print $1 }' | sort -u >"$work/base"
sort -u "$closure_file" "$work/base" >"$work/covered"

# The CMake calls, one per line as "file:line:text" (the calls of this tree fit on one line each).
cmake_files=$(find "$root" \( -path "$root/.git" -o -path "$root/build*" -o -path "$root/.ccache" \) -prune -o \
  -type f \( -name CMakeLists.txt -o -name '*.cmake' \) -print | sort)
# shellcheck disable=SC2086
grep -HnE '^[[:space:]]*(find_package|pkg_check_modules)[[:space:]]*\(' $cmake_files | sed "s|^$root/||" \
  >"$work/calls" || true

# Needed items, one per line as "what<TAB>where<TAB>path|path..." (the candidate paths of one item).
: >"$work/items"
add_item() { printf '%s\t%s\t%s\n' "$1" "$2" "$3" >>"$work/items"; }

# pkg-config modules: their .pc files; the include folders they add serve the header search below.
: >"$work/incdirs"
grep 'pkg_check_modules' "$work/calls" >"$work/pkg-calls" || true
pkg_file=$cache/pkg-$(key "$work/pkg-calls")
if [ ! -f "$pkg_file" ]; then
  while IFS= read -r call; do
    where=${call%%:pkg_check_modules*}
    args=$(sed -E 's/.*pkg_check_modules[[:space:]]*\(([^)]*)\).*/\1/' <<<"$call")
    set -- $args
    shift  # the prefix
    for word in "$@"; do
      case $word in REQUIRED | QUIET | IMPORTED_TARGET | GLOBAL | NO_CMAKE_PATH | NO_CMAKE_ENVIRONMENT_PATH) continue ;; esac
      module=${word%%[<>=]*}
      printf 'item\tpkg-config module %s\t%s\t%s\n' "$module" "$where" "$(pkg-config --path "$module" 2>/dev/null || true)"
      pkg-config --cflags-only-I "$module" 2>/dev/null | tr ' ' '\n' | sed -n 's/^-I/dir\t/p' || true
    done
  done <"$work/pkg-calls" >"$work/pkg"
  mv "$work/pkg" "$pkg_file"
fi
sed -n 's/^item\t//p' "$pkg_file" >>"$work/items"
sed -n 's/^dir\t//p' "$pkg_file" >>"$work/incdirs"

# find_package: a small project makes the same calls and lists the files they found (imported targets' files and
# the cache's file paths, which hold the toolchain too).
{ grep 'find_package' "$work/calls" || true; } | sed -E 's/^[^:]*:[0-9]+://' | sed -E 's/[[:space:]]REQUIRED//' |
  sed -E 's/^[[:space:]]+//' | sort -u >"$work/finds"
probe_file=$cache/probe-$(key "$work/finds" $cmake_files)
if [ ! -f "$probe_file" ]; then
  mkdir -p "$work/probe"
  {
    echo 'cmake_minimum_required(VERSION 3.25)'
    echo 'project(probe C CXX)'
    while IFS= read -r find; do
      name=$(sed -E 's/find_package[[:space:]]*\([[:space:]]*([A-Za-z0-9_]+).*/\1/' <<<"$find")
      echo "$find"
      echo "if(NOT ${name}_FOUND)"
      echo "  file(APPEND \${CMAKE_BINARY_DIR}/found.txt \"missing\\tfind_package($name)\\n\")"
      echo "endif()"
    done <"$work/finds"
    # Of what the calls find, only the targets and variables the build names count (OpenGL also finds GLU, say).
    echo "set(used $(cat $cmake_files | grep -oE '[A-Za-z0-9_]+::[A-Za-z0-9_]+|\$\{[A-Za-z0-9_]+\}' | tr -d '${}' | sort -u | tr '\n' ' '))"
    cat <<'EOF'
get_directory_property(targets IMPORTED_TARGETS)
foreach(t IN LISTS targets)
  if(NOT t IN_LIST used)
    continue()
  endif()
  foreach(p IMPORTED_LOCATION IMPORTED_LOCATION_RELEASE IMPORTED_LOCATION_RELWITHDEBINFO IMPORTED_LOCATION_NOCONFIG
            INTERFACE_LINK_LIBRARIES INTERFACE_INCLUDE_DIRECTORIES)
    get_target_property(v ${t} ${p})
    if(v)
      foreach(f IN LISTS v)
        if(IS_ABSOLUTE "${f}" AND EXISTS "${f}")
          file(APPEND ${CMAKE_BINARY_DIR}/found.txt "${p}\t${t}\t${f}\n")
        endif()
      endforeach()
    endif()
  endforeach()
endforeach()
get_cmake_property(vars CACHE_VARIABLES)
foreach(v IN LISTS vars)
  set(f "${${v}}")
  if((v MATCHES "^CMAKE_" OR v STREQUAL "PKG_CONFIG_EXECUTABLE" OR v IN_LIST used) AND IS_ABSOLUTE "${f}"
     AND EXISTS "${f}" AND NOT IS_DIRECTORY "${f}" AND NOT f MATCHES "^${CMAKE_BINARY_DIR}")
    file(APPEND ${CMAKE_BINARY_DIR}/found.txt "file\t${v}\t${f}\n")
  endif()
endforeach()
EOF
  } >"$work/probe/CMakeLists.txt"
  if ! cmake -S "$work/probe" -B "$work/probe/build" -G Ninja >"$work/probe.log" 2>&1; then
    echo "the CMake probe of the find_package calls failed:"
    cat "$work/probe.log"
    exit 1
  fi
  touch "$work/probe/build/found.txt"
  mv "$work/probe/build/found.txt" "$probe_file"
fi
while IFS=$'\t' read -r kind what path; do
  case $kind in
    missing) add_item "$what" "CMake files" "" ;;
    INTERFACE_INCLUDE_DIRECTORIES) echo "$path" >>"$work/incdirs" ;;
    *) [ -d "$path" ] || add_item "$what ($kind)" "find_package" "$path" ;;
  esac
done <"$probe_file"

# Headers in <...>: searched where the compiler and the modules look, first hit wins; the tree's own are skipped.
c++ -xc++ -E -v - </dev/null 2>&1 | sed -n '/#include <...> search starts here:/,/End of search list./p' |
  sed -n 's/^ //p' >"$work/sysdirs"
sort -u "$work/incdirs" | grep -vxFf "$work/sysdirs" >>"$work/sysdirs" || true
sources=$(find "$root" \( -path "$root/.git" -o -path "$root/build*" -o -path "$root/.ccache" \) -prune -o -type f \
  \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.c' -o -name '*.cc' \) -print | sort)
# shellcheck disable=SC2086
{ grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<[^>]+>' $sources || true; } | sed "s|^$root/||" |
  sed -E 's/^([^:]*:[0-9]+):[^<]*<([^>]+)>.*/\2\t\1/' | sort -t$'\t' -k1,1 -u >"$work/headers"
mapfile -t dirs <"$work/sysdirs"
while IFS=$'\t' read -r header where; do
  [ -e "$root/$header" ] && continue
  found=""
  for d in "${dirs[@]}"; do
    if [ -f "$d/$header" ]; then found="$d/$header"; break; fi
  done
  add_item "header <$header>" "$where" "$found"
done <"$work/headers"

# Programs: words in command position (line start, after | ; & ( ` $( and the words that run another command).
lead='(^|[|;&({`]|\$\(|-c[[:space:]]+["'"'"'])[[:space:]]*(((then|do|else|if|while|until|exec|sudo|nice|command -v|xargs|timeout|env|unshare|!)([[:space:]]+-[A-Za-z0-9]+)*([[:space:]]+[0-9.]+[smh]?)?[[:space:]]+)|([A-Za-z_][A-Za-z0-9_]*=[^[:space:]]*[[:space:]]+))*'
command_words() {
  # An assignment "name = value" (awk, CMake in a here-document) is no command.
  sed -E 's/(^|[;{(])[[:space:]]*[A-Za-z_][A-Za-z0-9_]*[[:space:]]+=[[:space:]]/\1 /g' |
    grep -oE "$lead[A-Za-z][A-Za-z0-9._+-]*([[:space:]]|$)" >"$work/commands" || true
  grep -oE '[A-Za-z][A-Za-z0-9._+-]*[[:space:]]*$' "$work/commands" | tr -d ' \t' || true
  # The programs that run another command are programs too.
  grep -oE '(^|[^A-Za-z0-9_=.-])(sudo|nice|xargs|timeout|env|unshare)[[:space:]]' "$work/commands" |
    grep -oE '[a-z]+' || true
}
# The package list and this check hold package names and CMake text, not commands.
scripts=$(find "$root" \( -path "$root/.git" -o -path "$root/build*" -o -path "$root/.ccache" \) -prune -o -type f \
  -name '*.sh' ! -name deps.sh ! -name check-deps.sh -print | sort)
: >"$work/words"
# shellcheck disable=SC2086
[ -z "$scripts" ] || { cat $scripts | grep -vE '^[[:space:]]*#' || true; } | command_words >>"$work/words"
# shellcheck disable=SC2086
grep -hE '^[[:space:]]*(add_test|add_custom_command|add_custom_target|execute_process|COMMAND)' $cmake_files \
  >"$work/cmake-commands" || true
sed -nE 's/.*COMMAND[[:space:]]+([A-Za-z][A-Za-z0-9._+-]*).*/\1/p' "$work/cmake-commands" >>"$work/words"
# and the commands they hand to a shell
grep -oE -- '-c[[:space:]]+"[^"]*' "$work/cmake-commands" | command_words >>"$work/words" || true
# String literals of the sources that start programs (through the shell, exec or a script they write); an escaped
# line break separates commands as in a script.
# shellcheck disable=SC2086
runners=$(grep -lE 'system\(|popen\(|exec[lv]p?e?\(|posix_spawnp?\(|RunProgram|#!/bin/sh' $sources || true)
# shellcheck disable=SC2086
[ -z "$runners" ] || grep -ohE '"([^"\\]|\\.)*"' $runners | sed -E 's/^"//; s/"$//; s/\\n/\n/g' |
  command_words >>"$work/words" || true
# Looked up along PATH in this shell: a subshell per word costs seconds on a busy machine.
IFS=: read -ra path_dirs <<<"$PATH"
while IFS= read -r word; do
  for d in "${path_dirs[@]}"; do
    [ -f "$d/$word" ] && [ -x "$d/$word" ] || continue
    case $d in /usr/local/*) ;; /usr/* | /bin | /sbin) add_item "program $word" "?" "$d/$word" ;; esac
    break
  done
done < <(sort -u "$work/words")

# Every candidate path in all its forms, in this order: as given, across the /usr merge, resolved, looked up at once.
{ cut -f3 "$work/items" | grep -v '^$' || true; } | sort -u >"$work/paths"
xargs -r realpath -m -- <"$work/paths" | paste "$work/paths" - | while IFS=$'\t' read -r p r; do
  for q in "$p" "$r"; do
    printf '%s\t%s\n' "$p" "$q"
    case $q in
      /usr/bin/* | /usr/sbin/* | /usr/lib/* | /usr/lib64/*) printf '%s\t%s\n' "$p" "${q#/usr}" ;;
      /bin/* | /sbin/* | /lib/* | /lib64/*) printf '%s\t%s\n' "$p" "/usr$q" ;;
    esac
  done
done | awk '!seen[$0]++' >"$work/forms"
cut -f2 "$work/forms" | sort -u >"$work/lookups"
owners_file=$cache/owners-$(key "$work/lookups")
if [ ! -f "$owners_file" ]; then
  xargs -r dpkg -S <"$work/lookups" 2>/dev/null | grep -v '^diversion by' |
    awk -F': ' '{ n = split($1, p, ", "); for (i = 1; i <= n; i++) { sub(/:.*/, "", p[i]); print $2 "\t" p[i] } }' |
    sort -u >"$work/owners" || true
  mv "$work/owners" "$owners_file"
fi

failures=0
awk -F'\t' -v list="$list" '
  FILENAME == ARGV[1] { covered[$1] = 1; next }
  FILENAME == ARGV[2] { owner[$1] = owner[$1] " " $2; next }
  FILENAME == ARGV[3] { forms[$1] = forms[$1] " " $2; next }
  {
    what = $1; where = $2; path = $3
    if (path == "") { print what " (" where "): not installed; add the package that provides it to " list; bad++; next }
    # The first form a package owns decides: the link to a library belongs to the -dev package, its target not.
    n = split(forms[path], f, " "); pkgs = ""; ok = 0
    for (i = 1; i <= n && pkgs == ""; i++) {
      m = split(owner[f[i]], o, " ")
      for (j = 1; j <= m; j++) { if (o[j] in covered) ok = 1; if (pkgs == "") pkgs = o[j] }
    }
    if (pkgs == "") { print what " (" where "): " path " belongs to no Debian package"; bad++ }
    else if (!ok) { print what " (" where "): needs package " pkgs ", which " list " neither lists nor pulls in"; bad++ }
  }
  END { exit bad > 0 }' "$work/covered" "$owners_file" "$work/forms" "$work/items" >"$work/report" || failures=1
# Programs are named with the first file that mentions them.
while IFS= read -r line; do
  if [[ $line =~ ^program\ ([^ ]+)\ \(\?\) ]]; then
    word=${BASH_REMATCH[1]}
    # shellcheck disable=SC2086
    where=$(grep -lwF -- "$word" $scripts $cmake_files $runners 2>/dev/null | head -1 || true)
    line="program $word (${where#"$root/"})${line#"program $word (?)"}"
  fi
  echo "$line"
done <"$work/report"

if [ "$failures" != 0 ]; then
  echo "dependency check failed"
  exit 1
fi
echo "dependencies ok: $(wc -l <"$work/items") items, all provided by $(basename "$list")'s packages or the base system"
