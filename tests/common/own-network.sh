#!/bin/sh
# Runs a command in a network namespace of its own with only a loopback device: the game's fixed ports and its
# local-network searches then meet no other test's.
exec unshare -n sh -c 'ip link set lo up && exec "$@"' own-network "$@"
