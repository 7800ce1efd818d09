#!/usr/bin/env bash
# Installs the Debian packages QuorTerm needs to build, run and test; only what is missing.
# Safe to run again: when everything is present it touches nothing.
set -euo pipefail

PACKAGES=(
    # build
    build-essential cmake ninja-build pkg-config ccache clang-format libssl-dev openssl
    qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libgl-dev libgl1-mesa-dri
    qt6-positioning-dev libqt6positioning6-plugins
    # the engine's grapheme-cluster boundaries (UAX #29)
    libutf8proc-dev
    # the code points the installed faces have
    libfontconfig-dev
    # run time: the SVG image plugin that reads resources/icons
    libqt6svg6
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev
    xvfb xauth dbus gnome-keyring libsecret-1-dev
    # a real window manager and X input for the window tests that need one; xclip, xsel and python3-xlib,
    # other programs on the clipboard (one that owns it and never answers)
    openbox xdotool xclip xsel python3-xlib
    zsh vttest vim less bsdutils procps dialog
    # tmux inside the terminal: its colour detection, with the README's line
    tmux
    # the system widgets' tools: ports, git, the ARP table, ping (tests ping 127.0.0.1 only)
    lsof iproute2 git net-tools iputils-ping
    # the glitch pet: the user's idle time (XScreenSaver extension); covered windows (xcb); the globe
    # trace's traceroute (tests trace 127.0.0.1 only)
    libxss-dev libxcb1-dev traceroute
    # the SSH widgets' tests: a private sshd on 127.0.0.1 and the ssh client they drive
    openssh-server openssh-client
    # the IRC session's tests: a private ngircd on 127.0.0.1, plain and TLS
    ngircd
    # packaging: the .deb and its checks (scripts/check-package.sh)
    dpkg-dev fakeroot file lintian desktop-file-utils appstream man-db x11-utils
    # fuzzing (clang's libFuzzer runtime)
    clang libclang-rt-14-dev
    # static checks in CI (scripts/clang-tidy.sh)
    clang-tidy
    # fonts: a monospace face, colour emoji and CJK (the render tests compare against them)
    fonts-dejavu-core fonts-dejavu-extra fonts-noto-color-emoji fonts-wqy-microhei fontconfig
    # audio: a private PulseAudio server for the tests (scripts/test-env.sh), libpulse for the system-audio
    # capture, FFTW (single precision) for the spectrum analyser
    pulseaudio pulseaudio-utils libpulse-dev libfftw3-dev
    # Unicode data for the character-width table generator
    unicode-data python3
)

echo "install-deps: checking ${#PACKAGES[@]} Debian packages (build, run, tests)..."
# One question to dpkg for them all: asked one at a time they took some ten silent seconds. It names
# each installed package with its state; a package it has never heard of is simply not listed.
declare -A installed=()
while read -r name status; do
    if [[ "$status" == *"ok installed" ]]; then
        installed["$name"]=1
    fi
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null || true)

missing=()
for p in "${PACKAGES[@]}"; do
    if [ -z "${installed[$p]:-}" ]; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "install-deps: all present"
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
        SUDO="sudo"
    else
        echo "install-deps: need root (or sudo) to install: ${missing[*]}" >&2
        exit 1
    fi
fi

# Another apt or dpkg (unattended upgrades, a software centre) may hold the package locks: wait for it
# and say so, instead of failing at once. apt's own lock timeout covers the moment between our look
# and its start.
LOCK_WAIT_SECONDS="${APT_LOCK_WAIT_SECONDS:-900}"
eval "$(apt-config shell ADMIN_STATUS Dir::State::status/f LISTS_DIR Dir::State::lists/d \
    ARCHIVES_DIR Dir::Cache::archives/d)"
ADMIN_DIR="$(dirname "${ADMIN_STATUS:-/var/lib/dpkg/status}")"
LOCKS=("$ADMIN_DIR/lock-frontend" "$ADMIN_DIR/lock" "${LISTS_DIR:-/var/lib/apt/lists/}lock"
    "${ARCHIVES_DIR:-/var/cache/apt/archives/}lock")

# The first lock file that some process holds (the kernel's list of locks names its inode), or nothing.
held_lock() {
    local f major minor ino
    for f in "${LOCKS[@]}"; do
        [ -e "$f" ] || continue
        read -r major minor ino < <(stat -L -c '%Hd %Ld %i' "$f") || continue
        if grep -q " $(printf '%02x:%02x:%s' "$major" "$minor" "$ino") " /proc/locks 2>/dev/null; then
            echo "$f"
            return 0
        fi
    done
    return 1
}

wait_for_apt() {
    local waited=0 lock
    while lock="$(held_lock)"; do
        if [ "$waited" -eq 0 ]; then
            echo "install-deps: waiting for another package manager to finish (it holds $lock;" \
                "up to ${LOCK_WAIT_SECONDS} s)..."
        fi
        if [ "$waited" -ge "$LOCK_WAIT_SECONDS" ]; then
            echo "install-deps: apt is still busy after ${LOCK_WAIT_SECONDS} s; try again when it is done" >&2
            exit 1
        fi
        sleep 1
        waited=$((waited + 1))
    done
    if [ "$waited" -gt 0 ]; then
        echo "install-deps: apt is free, going on"
    fi
}

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
APT_WAIT=(-o "DPkg::Lock::Timeout=$LOCK_WAIT_SECONDS")
wait_for_apt
$SUDO apt-get "${APT_WAIT[@]}" update -qq
wait_for_apt
$SUDO apt-get "${APT_WAIT[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
