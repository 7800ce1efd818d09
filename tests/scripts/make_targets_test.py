#!/usr/bin/env python3
"""The Makefile's entry points build what they need and no more: `make run` builds the program alone (a first
window must not wait for every test and benchmark), `make test` and `make build` build everything.

Reads what make would run (`make -n`), so nothing is installed, configured or built.
"""
import os
import shlex
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PROGRAM_TARGETS = {"quorterm", "quorterm_install_data"}


def check(ok, what):
    if not ok:
        print("FAILED: " + what)
        sys.exit(1)


def planned(target):
    """The commands `make <target>` would run, each split into words."""
    out = subprocess.run(["make", "-n", "-C", ROOT, "--no-print-directory", target, "BUILD=build-plan", "JOBS=2"],
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60, check=True)
    return [shlex.split(line) for line in out.stdout.decode().splitlines() if line.strip()]


def builds(commands):
    """For each `cmake --build` among the commands: the targets it names, or None for the whole tree."""
    found = []
    for words in commands:
        if words[:2] != ["cmake", "--build"]:
            continue
        if "--target" not in words:
            found.append(None)
            continue
        targets = []
        for word in words[words.index("--target") + 1:]:
            if word.startswith("-"):
                break
            targets.append(word)
        found.append(set(targets))
    return found


def index_of(commands, program):
    return next((i for i, words in enumerate(commands) if words and words[0].endswith(program)), -1)


def run_builds_the_program_alone():
    commands = planned("run")
    steps = builds(commands)
    check(steps != [], "make run builds nothing: %r" % commands)
    check(None not in steps, "make run builds the whole tree (tests and benchmarks too): %r" % commands)
    for targets in steps:
        check(targets <= PROGRAM_TARGETS, "make run builds %r" % sorted(targets - PROGRAM_TARGETS))
    check("quorterm" in set().union(*steps), "make run does not build the program: %r" % commands)
    start = index_of(commands, "scripts/run.sh")
    check(start == len(commands) - 1, "make run does not end by starting the program: %r" % commands)


def test_and_build_build_everything():
    for target in ("test", "build"):
        commands = planned(target)
        check(None in builds(commands), "make %s does not build the whole tree: %r" % (target, commands))
    commands = planned("test")
    whole = next(i for i, words in enumerate(commands) if words[:2] == ["cmake", "--build"] and "--target" not in words)
    check(whole < index_of(commands, "scripts/test-env.sh"), "make test runs the tests before building them")


if __name__ == "__main__":
    run_builds_the_program_alone()
    test_and_build_build_everything()
    print("ok")
