#!/usr/bin/env bash
# Builds the Debian package and checks it as a user's machine would see it: its contents, lintian (no
# errors), the desktop entry, the AppStream data, and the unpacked program itself, started under Xvfb with
# a command that must run.   Usage: scripts/check-package.sh [BUILD_DIR]   (default: build)
# Runs inside scripts/test-env.sh (a display, a session bus, private XDG folders) when not already there.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}

if [ -z "${QUORTERM_TEST_BUS:-}" ]; then
    make --no-print-directory package BUILD="$BUILD" JOBS="${JOBS:-4}" >/dev/null
    exec scripts/test-env.sh "$0" "$@"
fi

fail() {
    echo "check-package: $*" >&2
    exit 1
}

shopt -s nullglob
debs=("$BUILD"/package/quorterm_*.deb)
[ ${#debs[@]} -eq 1 ] || fail "expected one package in $BUILD/package, found ${#debs[@]}"
deb=${debs[0]}
echo "check-package: $deb"

# ---- what it holds ----
contents=$(dpkg-deb --contents "$deb")
for path in ./usr/bin/quorterm \
    ./usr/share/quorterm/zsh/quorterm-integration.zsh \
    ./usr/share/quorterm/icons/quorterm.svg \
    ./usr/share/applications/studio.zelvane.QuorTerm.desktop \
    ./usr/share/icons/hicolor/scalable/apps/studio.zelvane.QuorTerm.svg \
    ./usr/share/icons/hicolor/16x16/apps/studio.zelvane.QuorTerm.png \
    ./usr/share/icons/hicolor/512x512/apps/studio.zelvane.QuorTerm.png \
    ./usr/share/metainfo/studio.zelvane.QuorTerm.metainfo.xml \
    ./usr/share/man/man1/quorterm.1.gz \
    ./usr/share/doc/quorterm/copyright; do
    grep -q " $path\$" <<<"$contents" || fail "the package lacks $path"
done
control=$(dpkg-deb --field "$deb")
grep -q '^Depends:.*libqt6widgets6' <<<"$control" || fail "Depends was not computed by dpkg-shlibdeps: $control"
grep -q '^Recommends:.*zsh' <<<"$control" || fail "zsh is not recommended"
grep -q '^Recommends:.*gnome-keyring' <<<"$control" || fail "the keyring is not recommended"
grep -q '^Recommends:.*traceroute' <<<"$control" || fail "traceroute (the globe trace's hops) is not recommended"
grep -q '^Recommends:.*qt6-wayland' <<<"$control" || fail "qt6-wayland (native Wayland windows) is not recommended"
grep -q '^Homepage:' <<<"$control" && fail "the package names a homepage, and there is none"
grep -q '^Provides: x-terminal-emulator' <<<"$control" || fail "it does not provide x-terminal-emulator"
dpkg-deb --info "$deb" postinst | grep -q 'update-alternatives --install /usr/bin/x-terminal-emulator' ||
    fail "postinst does not register the x-terminal-emulator alternative"
dpkg-deb --info "$deb" prerm | grep -q 'update-alternatives --remove x-terminal-emulator /usr/bin/quorterm' ||
    fail "prerm does not remove the alternative"

# ---- lintian: warnings are reported, errors fail ----
lintian_out=$(lintian --tag-display-limit 0 "$deb" || true)
[ -n "$lintian_out" ] && echo "$lintian_out"
if grep -q '^E:' <<<"$lintian_out"; then
    fail "lintian reports errors"
fi

# ---- the unpacked program ----
root=$(mktemp -d /tmp/quorterm-package.XXXXXX)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/studio.zelvane.QuorTerm.desktop"
# With the network checks: every address the data names must be one a validator can follow (warnings pass).
metainfo=$root/usr/share/metainfo/studio.zelvane.QuorTerm.metainfo.xml
appstreamcli validate "$metainfo" || fail "appstreamcli validate fails"
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$metainfo" || fail "the metainfo names no GPL-3.0-or-later licence"
grep -q '^License: GPL-3.0-or-later' "$root/usr/share/doc/quorterm/copyright" || fail "the copyright file names no GPL-3.0-or-later licence"
man -l "$root/usr/share/man/man1/quorterm.1.gz" >/dev/null 2>&1 || zcat "$root/usr/share/man/man1/quorterm.1.gz" | grep -q '^.TH QUORTERM'

"$root/usr/bin/quorterm" --version | grep -q '^QuorTerm ' || fail "--version does not answer"

# Started as the first copy, the unpacked program must find its zsh folder beside itself and run the command;
# --hold keeps its window for the look at its class below.
# Its channel lives in folders of its own, so a QuorTerm already running elsewhere does not take the request.
export TMPDIR=$root/tmp XDG_RUNTIME_DIR=$root/run
mkdir -p -m 700 "$TMPDIR" "$XDG_RUNTIME_DIR"
out=$root/ok
"$root/usr/bin/quorterm" --hold -e sh -c "echo ok > '$out'" >"$root/quorterm.log" 2>&1 &
pid=$!
for _ in $(seq 600); do
    [ -s "$out" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
done
# Docks and task bars find the desktop entry through the window's class.
windows=$(xwininfo -root -tree 2>/dev/null || true)
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
if [ "$(cat "$out" 2>/dev/null)" != "ok" ]; then
    cat "$root/quorterm.log" >&2
    fail "the unpacked program did not run its -e command"
fi
grep -q '("studio.zelvane.QuorTerm" "QuorTerm")' <<<"$windows" || fail "no window with WM_CLASS studio.zelvane.QuorTerm"
echo "check-package: all checks passed"
