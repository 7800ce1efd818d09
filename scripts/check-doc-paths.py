#!/usr/bin/env python3
"""Fails when a document names a file or folder of the project that does not exist.

Checked: repository paths (src/…, tests/…, bench/…, scripts/…, docs/…, resources/…, cmake/…, fuzz/…,
packaging/…, .ci/…) anywhere in the text, and file names in backticks (`Grid.cpp`), which must exist
somewhere in the tree. Globs must match something; <placeholders> and "…" are skipped; a path without an
extension may name a build target (tests/vt_tests, bench/vt_throughput).
"""
import glob
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DOCS = ["README.md", "CONTRIBUTING.md", "docs", "tests/README.md", "bench/README.md", "fuzz/README.md",
        "packaging/README.md"]
PATH = re.compile(r"(?<![\w./-])((?:src|tests|bench|scripts|docs|resources|cmake|fuzz|packaging|\.ci)/[\w./*{}<>…-]*)")
NAME = re.compile(r"`([\w-]+\.(?:cpp|h|sh|py|cmake|conf|md|zsh))`")


def tracked():
    try:
        out = subprocess.run(["git", "ls-files"], cwd=ROOT, capture_output=True, text=True, check=True).stdout
        return out.split()
    except (OSError, subprocess.CalledProcessError):
        # A source tree without git (an unpacked release): every file but the build folders'.
        found = []
        for folder, subdirs, names in os.walk(ROOT):
            subdirs[:] = [d for d in subdirs if not d.startswith(("build", "."))]
            found += [os.path.relpath(os.path.join(folder, n), ROOT) for n in names]
        return found


def targets():
    names = set()
    for cm in glob.glob(os.path.join(ROOT, "**", "CMakeLists.txt"), recursive=True):
        if "/build" in cm[len(ROOT):]:
            continue
        with open(cm, encoding="utf-8") as f:
            names.update(re.findall(r"\b([a-z][a-z0-9_]*)\b", f.read()))
    return names


def documents():
    for entry in DOCS:
        full = os.path.join(ROOT, entry)
        if os.path.isdir(full):
            yield from sorted(glob.glob(os.path.join(full, "**", "*.md"), recursive=True))
        elif os.path.isfile(full):
            yield full


def main():
    files = tracked()
    basenames = {os.path.basename(f) for f in files}
    known = set(files) | {d for f in files for d in _parents(f)}
    target_names = targets()
    bad = []
    for doc in documents():
        rel = os.path.relpath(doc, ROOT)
        with open(doc, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                for path in PATH.findall(line):
                    path = path.rstrip(".,:;)")
                    if not path or "<" in path or "…" in path or "..." in path or "{" in path:
                        continue
                    if not _exists(path.rstrip("/"), known, target_names):
                        bad.append(f"{rel}:{number}: {path}")
                for name in NAME.findall(line):
                    if name not in basenames:
                        bad.append(f"{rel}:{number}: {name}")
    if bad:
        print("\n".join(bad))
        print(f"check-doc-paths: {len(bad)} paths named in the documents do not exist (above)", file=sys.stderr)
        return 1
    print("check-doc-paths: every path named in the documents exists")
    return 0


def _parents(path):
    parts = path.split("/")[:-1]
    return ["/".join(parts[:i]) for i in range(1, len(parts) + 1)]


def _exists(path, known, target_names):
    if "*" in path:
        pattern = re.compile("^" + re.escape(path).replace(r"\*", "[^/]*") + "$")
        return any(pattern.match(k) for k in known) or any(pattern.match(p.split("/")[0] + "/" + t)
                                                            for t in target_names for p in [path])
    if path in known:
        return True
    base = os.path.basename(path)
    # A build product named by its target: bench/vt_throughput, tests/vt_tests.
    return "." not in base and base in target_names


if __name__ == "__main__":
    sys.exit(main())
