#!/usr/bin/env bash
# Checks the room graph from the #include lines of src/: every include goes down, never up or sideways.
#
#  - Layers: vt and platform at the bottom, then core, then ui. vt includes no Qt at all; core includes no
#    QtWidgets/OpenGL header, and from QtGui only the value types and the few named uses below.
#  - Rooms: within a layer, the rooms are ordered (ROOMS below, lowest first) and a file includes only
#    rooms before its own. The helper rooms come first, so they depend on no room above them, and an
#    order admits no cycle. A new room must be placed in the order.
#  - EXCEPTIONS names the few upward includes that remain, each with its reason; one that is gone must be
#    struck from the list, so the list only shrinks.
# Project headers count whichever way they are included ("core/x.h" or <core/x.h>), and a quoted one is
# found first beside the including file, as the compiler finds it: "../../ui/kit/ChromeStyle.h" in
# src/core/base is ui/kit/ChromeStyle.h. An include that climbs out of the source folder is refused. The Qt
# rules hold for a Qt header in quotes too.
# Runs in `make test` (CTest "Layers.RoomGraph", which passes the Qt headers folder CMake found as
# --qt-headers DIR; alone, the script asks qtpaths6); prints each offending include with file and line.
# --src DIR checks another source folder (the check's own test runs it on a copy of src/ with a bad include).
set -euo pipefail
cd "$(dirname "$0")/.."
exec python3 - "$@" <<'PYTHON'
import os, re, subprocess, sys

ROOMS = {
    "vt": ["vt"],
    "platform": ["platform"],
    "core": ["base", "widgetkit", "drawer", "system", "network", "shell", "theme", "term", "ambient", "chat",
             "media", "app"],
    "ui": ["kit", "focus", "widgetkit", "theme", "render", "term", "intro", "sessionlog", "tabs", "drawer", "shell",
           "network", "system", "ambient", "chat", "media", "chrome", "help", "settings", "commands", "window", "app"],
}
# Which layers each layer may include.
BELOW = {"vt": [], "platform": [], "core": ["platform"], "ui": ["platform", "vt", "core"]}

# QtGui headers core may include: value types, drawn or held without a window.
CORE_GUI_VALUES = {"QColor", "QImage", "QKeySequence"}
# The rest of QtGui that core uses, by file, with the reason it stays there.
CORE_GUI_USES = {
    ("core/media/NowPlayingArt.cpp", "QPainter"): "scales cover art into a QImage; no window",
    ("core/media/NowPlayingArt.cpp", "QImageReader"): "reads a cover's announced size before decoding it",
    ("core/system/ClipboardWatcher.cpp", "QClipboard"): "the clipboard widget's watcher reads the system clipboard",
    ("core/system/Clipboard.cpp", "QClipboard"): "the program's clipboard copies to and reads the system clipboard",
    ("core/term/ShellSetup.cpp", "QFontDatabase"): "the prompt's glyph choice asks whether a font is installed",
    ("core/term/ShellSetup.cpp", "QGuiApplication"): "the font question needs the application",
    ("core/shell/DesktopLinkOpener.cpp", "QDesktopServices"): "the one link opener behind the LinkOpener interface",
}

# Upward includes between rooms that remain: (from file, to header) -> reason.
EXCEPTIONS = {
    ("core/shell/PromptSelection.h", "core/theme/PromptStyle.h"):
        "prompt styles are the theme's, chosen by the shell's prompt selection",
    ("core/shell/ShellOSC.cpp", "core/theme/PromptStyle.h"): "the prompt verb names a style",
}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def options():
    args, given = sys.argv[1:], {}
    while len(args) >= 2 and args[0] in ("--qt-headers", "--src") and args[0] not in given:
        given[args[0]] = args[1]
        args = args[2:]
    if args:
        sys.exit("usage: scripts/check-layers.sh [--qt-headers DIR] [--src DIR]")
    return given


OPTIONS = options()
SRC = OPTIONS.get("--src", "src")


def qt_folder():
    if "--qt-headers" in OPTIONS:
        return OPTIONS["--qt-headers"]
    for tool in (["qtpaths6", "--query", "QT_INSTALL_HEADERS"], ["qmake6", "-query", "QT_INSTALL_HEADERS"]):
        try:
            return subprocess.run(tool, capture_output=True, text=True, check=True).stdout.strip()
        except (OSError, subprocess.CalledProcessError):
            pass
    sys.exit("check-layers: no Qt headers folder; pass --qt-headers DIR")


QT = qt_folder()


def qt_headers(module):
    folder = os.path.join(QT, module)
    # Without the headers every Qt rule would pass unseen.
    if not os.path.isdir(folder):
        sys.exit(f"check-layers: {folder} does not exist; pass the Qt headers folder as --qt-headers DIR")
    return set(os.listdir(folder))


gui, core_qt = qt_headers("QtGui"), qt_headers("QtCore")
widgets = qt_headers("QtWidgets") | qt_headers("QtOpenGLWidgets") | qt_headers("QtOpenGL")
LAYERS = set(ROOMS)


def room_of(path):
    parts = path.split("/")
    if parts[0] in ("vt", "platform"):
        return parts[0], parts[0]
    if parts[0] in ("core", "ui") and len(parts) > 2:
        return parts[0], parts[1]
    return None


def resolved(path, bracket, target):
    """The include's path under src/ as the compiler finds it, or None when it is no file of ours."""
    beside = [os.path.join(os.path.dirname(path), target)] if bracket == '"' else []
    for candidate in beside + [target]:
        name = os.path.normpath(candidate)
        if name.split("/")[0] in LAYERS and os.path.isfile(os.path.join(SRC, name)):
            return name
    return None


errors, seen = [], set()
for folder, _, files in os.walk(SRC):
    for name in sorted(files):
        if not name.endswith((".h", ".cpp")):
            continue
        path = os.path.relpath(os.path.join(folder, name), SRC)
        own = room_of(path)
        if own is None:
            continue
        layer, room = own
        if room not in ROOMS[layer]:
            errors.append(f"src/{path}: room {layer}/{room} is not in the order; place it in scripts/check-layers.sh")
            continue
        with open(os.path.join(SRC, path), encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                bracket, target = match.groups()
                where = f"src/{path}:{number}: {target}"
                beside = os.path.normpath(os.path.join(os.path.dirname(path), target))
                if bracket == '"' and beside.split("/")[0] == "..":
                    errors.append(f"{where}: climbs out of src/; name the header by its path under src/")
                    continue
                ours = resolved(path, bracket, target)
                if not ours:
                    header = target.split("/")[-1]
                    if layer == "vt" and (target.startswith("Q") and (header in core_qt or header in gui)):
                        errors.append(f"{where}: vt includes no Qt")
                    if layer == "core" and (header in widgets or target.startswith(("QtWidgets", "QtOpenGL"))):
                        errors.append(f"{where}: core includes no QtWidgets or OpenGL")
                    elif layer == "core" and header in gui and header not in core_qt \
                            and header not in CORE_GUI_VALUES:
                        if (path, header) in CORE_GUI_USES:
                            seen.add((path, header))
                        else:
                            errors.append(f"{where}: core uses QtGui value types only (see CORE_GUI_USES)")
                    continue
                target = ours
                other = room_of(target)
                if other is None or other == own:
                    continue
                other_layer, other_room = other
                if other_layer != layer:
                    if other_layer not in BELOW[layer]:
                        errors.append(f"{where}: {layer} does not include {other_layer}")
                    continue
                order = ROOMS[layer]
                if other_room in order and order.index(other_room) < order.index(room):
                    continue
                if (path, target) in EXCEPTIONS:
                    seen.add((path, target))
                    continue
                errors.append(f"{where}: {layer}/{room} includes {layer}/{other_room}, which is not below it")

for key in sorted(set(EXCEPTIONS) | set(CORE_GUI_USES)):
    if key not in seen:
        errors.append(f"scripts/check-layers.sh: {key[0]} no longer includes {key[1]}; strike it from the list")

for error in errors:
    print(error, file=sys.stderr)
if errors:
    print(f"check-layers: {len(errors)} include(s) against the room order", file=sys.stderr)
    sys.exit(1)
PYTHON
