#!/usr/bin/env bash
# The data half of the content check fails, naming each, on a pack entry its reader refuses or that logs an error,
# and passes the good files beside them.
set -u
checker=${1:?ravx_contentcheck}
pack=${2:?ravx_pack}
work=$(mktemp -d "${TMPDIR:-/tmp}/contentcheck-test.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src/Game/fv" "$work/src/Language/MenuDatas" "$work/run/Autoexec"
printf 'not a curve' >"$work/src/Game/fv/bad.fv"
printf '// no keys at all\n' >"$work/src/Language/MenuDatas/English.lng"
printf 'Good.Value 1\n' >"$work/run/Autoexec/Autoexec.cfg"
"$pack" "$work/run/Game.Cod" "$work/src/Game" >/dev/null || exit 2
"$pack" "$work/run/Language.cod" "$work/src/Language" >/dev/null || exit 2
out=$("$checker" "$work/run")
rc=$?
echo "$out"
fail=0
[ $rc -eq 1 ] || { echo "expected exit 1, got $rc"; fail=1; }
for wanted in 'FAIL: fv/bad.fv: not a curve' 'FAIL: MenuDatas/English.lng: no language key'; do
  grep -qF "$wanted" <<<"$out" || { echo "missing: $wanted"; fail=1; }
done
grep -qE '^FAIL: Autoexec/Autoexec.cfg' <<<"$out" && { echo "a good file failed"; fail=1; }
"$checker" "$work/nowhere" >/dev/null 2>&1
[ $? -eq 2 ] || { echo "a folder without packs must be a usage error"; fail=1; }
exit $fail
