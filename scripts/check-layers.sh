#!/usr/bin/env bash
# Fails when the drawer reaches up into a room above it: the widget subsystems give their kinds' settings and
# checks as WidgetRules rows, and the application joins them, so src/core/drawer includes none of them.
set -euo pipefail
cd "$(dirname "$0")/.."
above='core/(system|network|chat|media|ambient|app)/'
if grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]${above}" src/core/drawer; then
    echo "check-layers: src/core/drawer includes the rooms above (lines above); give the kind's rules a row" >&2
    exit 1
fi
