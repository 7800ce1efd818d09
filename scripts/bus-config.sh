#!/usr/bin/env bash
# Writes a private session bus configuration into folder $1 (bus.conf) whose only service folder is
# $1/services, and prints its path: for `dbus-run-session --config-file=...` or `dbus-daemon --config-file=...`.
# The machine's own services (a media player's helper, a keyring) are never started on such a bus.
set -euo pipefail
folder=$1
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$folder/services"
sed -e "s|@SERVICEDIR@|$folder/services|" -e "s|@SERVICE_START_TIMEOUT_MS@|120000|" \
    "$root/tests/support/private-bus.conf" >"$folder/bus.conf"
echo "$folder/bus.conf"
