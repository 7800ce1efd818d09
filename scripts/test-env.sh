#!/usr/bin/env bash
# Runs a command inside the environment the tests need, then tears it down:
#   a private D-Bus session bus, an unlocked gnome-keyring (secret service), an Xvfb display,
#   a private PulseAudio server (a null sink "testsink" and a microphone "virtmic" that hears it),
#   and fresh HOME / XDG folders so no test touches the user's real settings.
# Works as root with no display and no session bus (as CI runs).  Usage: scripts/test-env.sh CMD [ARGS...]
set -euo pipefail

if [ $# -eq 0 ]; then
    echo "usage: $0 command [args...]" >&2
    exit 2
fi

# One private session bus for everything: without it, Qt/xcb clients auto-launch stray buses that
# outlive the run. Its configuration is our own: the machine's service folders would let the bus start
# whatever is installed (a media player's helper answering as a player) in the middle of a test.
if [ -z "${QUORTERM_TEST_BUS:-}" ]; then
    export QUORTERM_TEST_BUS=1
    bus_dir=$(mktemp -d /tmp/quorterm-bus.XXXXXX)
    bus_config=$("$(dirname "$0")/bus-config.sh" "$bus_dir")
    set +e
    dbus-run-session --config-file="$bus_config" -- bash "$0" "$@"
    rc=$?
    # Only after the bus has gone: it watches its configuration.
    rm -rf "$bus_dir"
    exit $rc
fi

TEST_TMP=$(mktemp -d /tmp/quorterm-test.XXXXXX)
PIDS=()
cleanup() {
    for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$TEST_TMP"
}
trap cleanup EXIT

export HOME=$TEST_TMP/home
export XDG_RUNTIME_DIR=$TEST_TMP/run XDG_DATA_HOME=$TEST_TMP/data XDG_CONFIG_HOME=$TEST_TMP/config
export XDG_CACHE_HOME=$TEST_TMP/cache XDG_STATE_HOME=$TEST_TMP/state
mkdir -p -m 700 "$HOME" "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME"

# Fonts of our own: only the faces the project installs, with the generic names bound to them, so text is
# measured and drawn the same whatever else the machine has (another "monospace" changes every picture).
FONT_DIR=$TEST_TMP/fonts
mkdir -p "$FONT_DIR" "$TEST_TMP/fontconfig-cache"
for package in fonts-dejavu-core fonts-dejavu-extra fonts-noto-color-emoji fonts-wqy-microhei; do
    dpkg-query -L "$package" 2>/dev/null | grep -E '\.(ttf|ttc|otf)$' | while read -r file; do
        ln -sf "$file" "$FONT_DIR/"
    done
done
cat >"$TEST_TMP/fonts.conf" <<FONTS
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>$FONT_DIR</dir>
  <cachedir>$TEST_TMP/fontconfig-cache</cachedir>
  <include ignore_missing="yes">/etc/fonts/conf.d</include>
  <alias binding="same"><family>monospace</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>
  <alias binding="same"><family>sans-serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="same"><family>serif</family><prefer><family>DejaVu Serif</family></prefer></alias>
  <alias binding="same"><family>emoji</family><prefer><family>Noto Color Emoji</family></prefer></alias>
</fontconfig>
FONTS
export FONTCONFIG_FILE=$TEST_TMP/fonts.conf
unset FONTCONFIG_PATH
# One scan here instead of one in every test process.
fc-cache "$FONT_DIR" >/dev/null 2>&1 || true

# Secret service: unlock explicitly with a throwaway password, else it waits for a prompter that
# cannot open.
printf '%s' quorterm-test | gnome-keyring-daemon --foreground --unlock --components=secrets \
    >"$TEST_TMP/keyring.log" 2>&1 &
PIDS+=($!)
for _ in $(seq 200); do
    if dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
        string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true"; then
        break
    fi
    sleep 0.025
done

# A display of our own, whatever the caller had.
# -noreset: by default the server resets whenever its last client leaves, and refuses new clients while
# it does; tests come and go all the time.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$TEST_TMP/display" 2>"$TEST_TMP/xvfb.log" &
PIDS+=($!)
for _ in $(seq 200); do [ -s "$TEST_TMP/display" ] && break; sleep 0.025; done
if [ ! -s "$TEST_TMP/display" ]; then
    echo "test-env: Xvfb did not start:" >&2
    cat "$TEST_TMP/xvfb.log" >&2
    exit 1
fi
export DISPLAY=:$(head -n1 "$TEST_TMP/display")
unset WAYLAND_DISPLAY
# Xvfb has only Mesa's software OpenGL, which the program does not take for a GPU; the GPU renderer and
# glow tests draw on it anyway.
export QUORTERM_ALLOW_SOFTWARE_GL=1

# A sound server of our own: a null sink as the default output and, as the default input, a source that
# hears whatever plays on it, so audio tests play and record without a sound card. Clients never
# autospawn another server. Without pulseaudio the other tests still run; audio tests then fail and say so.
export PULSE_CLIENTCONFIG=$TEST_TMP/pulse-client.conf
printf 'autospawn = no\n' >"$PULSE_CLIENTCONFIG"
unset PULSE_SINK PULSE_SOURCE
if command -v pulseaudio >/dev/null 2>&1; then
    cat >"$TEST_TMP/pulse.pa" <<PA
load-module module-native-protocol-unix socket=$TEST_TMP/pulse.sock auth-anonymous=1
load-module module-null-sink sink_name=testsink rate=48000 sink_properties=device.description=TestSink
load-module module-remap-source master=testsink.monitor source_name=virtmic source_properties=device.description=VirtualMic
set-default-sink testsink
set-default-source virtmic
PA
    # As root it only warns that it is not meant to run as root; user mode is what we want.
    pulseaudio --daemonize=no --exit-idle-time=-1 -n -F "$TEST_TMP/pulse.pa" \
        --log-target=file:"$TEST_TMP/pulse.log" >/dev/null 2>&1 &
    PIDS+=($!)
    export PULSE_SERVER=unix:$TEST_TMP/pulse.sock
    for _ in $(seq 200); do pactl info >/dev/null 2>&1 && break; sleep 0.025; done
    if ! pactl info >/dev/null 2>&1; then
        echo "test-env: PulseAudio did not start; audio tests will fail:" >&2
        cat "$TEST_TMP/pulse.log" >&2 || true
        unset PULSE_SERVER
    fi
else
    echo "test-env: pulseaudio is not installed (scripts/install-deps.sh); audio tests will fail" >&2
fi

set +e
"$@"
rc=$?
set -e
exit $rc
