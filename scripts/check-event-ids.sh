#!/usr/bin/env bash
# Fails when two event ids in the one event-id header share a number.
set -u
root=${1:-.}
dups=$(grep -oE 'constexpr u32 EV_[A-Z0-9_]+ = 0x[0-9A-Fa-f]+' "$root/kernel/Events.h" | grep -v 'EV_GROUP_' \
  | awk '{print toupper($5), $3}' | sort | awk '{ key = "k" $1; if (key == prev) print prevname, "and", $2, "share", $1; prev = key; prevname = $2 }')
if [ -n "$dups" ]; then
  echo "$dups"
  exit 1
fi
echo "event ids ok"
