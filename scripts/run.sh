#!/usr/bin/env bash
# Starts QuorTerm; refuses clearly when there is no display to open a window on.
set -euo pipefail
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "QuorTerm needs a graphical session: neither DISPLAY nor WAYLAND_DISPLAY is set." >&2
    echo "Run it from an X11 or Wayland desktop (or under Xvfb: xvfb-run -a make run)." >&2
    exit 1
fi
exec "$1"
