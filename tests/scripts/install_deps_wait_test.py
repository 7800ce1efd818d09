#!/usr/bin/env python3
"""scripts/install-deps.sh against a busy apt: it waits for the lock, says so, and runs apt only after. It says
what it checks before it asks dpkg, asks dpkg once for every package, and installs only what is missing.

Hermetic: apt's folders point into a temporary folder (APT_CONFIG), and apt-get, sudo and dpkg-query are
stand-ins that only record what they were asked, so nothing on the machine is locked or installed.
"""
import fcntl
import os
import select
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(ROOT, "scripts", "install-deps.sh")
TIMEOUT = 120  # generous: only a hung script reaches it


def write(path, text, mode=0o644):
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, mode)


def setup(tmp):
    for d in ("dpkg", "lists", "archives", "bin"):
        os.makedirs(os.path.join(tmp, d))
    write(os.path.join(tmp, "dpkg", "status"), "")
    write(os.path.join(tmp, "dpkg", "lock-frontend"), "")
    write(os.path.join(tmp, "apt.conf"),
          f'Dir::State::status "{tmp}/dpkg/status";\n'
          f'Dir::State::lists "{tmp}/lists/";\n'
          f'Dir::Cache::archives "{tmp}/archives/";\n')
    bin_dir = os.path.join(tmp, "bin")
    # Every package but zsh reads as missing, so the script goes on to apt. Once the file "hold" exists the
    # stand-in waits (a minute at most) for "go" before it answers.
    write(os.path.join(bin_dir, "dpkg-query"),
          f'#!/bin/sh\nprintf "%s " "$@" | tr "\\n" " " >> "{tmp}/dpkg-calls"; echo >> "{tmp}/dpkg-calls"\n'
          f'n=0; while [ -e "{tmp}/hold" ] && [ ! -e "{tmp}/go" ] && [ $n -lt 600 ]; do sleep 0.1; n=$((n+1)); done\n'
          'echo "zsh install ok installed"\necho "vim deinstall ok config-files"\n'
          'echo "dpkg-query: no packages found matching ngircd" >&2\nexit 1\n', 0o755)
    write(os.path.join(bin_dir, "sudo"), '#!/bin/sh\nexec "$@"\n', 0o755)
    write(os.path.join(bin_dir, "apt-get"), f'#!/bin/sh\necho "$*" >> "{tmp}/apt-calls"\n', 0o755)
    env = dict(os.environ)
    env["PATH"] = bin_dir + ":" + env.get("PATH", "/usr/bin:/bin")
    env["APT_CONFIG"] = os.path.join(tmp, "apt.conf")
    return env


def read_line(proc, deadline):
    """The script's next line of output, or None once it has ended or the time is up."""
    while time.monotonic() < deadline:
        ready, _, _ = select.select([proc.stdout], [], [], 1.0)
        if ready:
            line = proc.stdout.readline()
            return line.decode() if line else None
    return None


def apt_calls(tmp):
    path = os.path.join(tmp, "apt-calls")
    if not os.path.exists(path):
        return []
    with open(path) as f:
        return f.read().splitlines()


def check(ok, what):
    if not ok:
        print("FAILED: " + what)
        sys.exit(1)


def waits_while_the_lock_is_held():
    with tempfile.TemporaryDirectory() as tmp:
        env = setup(tmp)
        holder = open(os.path.join(tmp, "dpkg", "lock-frontend"), "w")
        fcntl.lockf(holder, fcntl.LOCK_EX)  # as apt and dpkg take it
        proc = subprocess.Popen([SCRIPT], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + TIMEOUT
        said = []
        while not any("waiting" in line for line in said):
            line = read_line(proc, deadline)
            check(line is not None, "no word of waiting while apt's lock is held; output: %r" % said)
            said.append(line)
        check(apt_calls(tmp) == [], "apt ran while its lock was held: %r" % apt_calls(tmp))
        check(proc.poll() is None, "the script ended while apt's lock was held")
        holder.close()  # releases the lock
        rest, _ = proc.communicate(timeout=TIMEOUT)
        check(proc.returncode == 0, "exit code %d: %s" % (proc.returncode, rest.decode()))
        calls = apt_calls(tmp)
        check(len(calls) == 2 and "update" in calls[0] and "install" in calls[1], "apt calls: %r" % calls)
        check(all("DPkg::Lock::Timeout=" in c for c in calls), "apt without a lock timeout: %r" % calls)


def goes_straight_on_when_apt_is_free():
    with tempfile.TemporaryDirectory() as tmp:
        env = setup(tmp)
        out = subprocess.run([SCRIPT], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                             timeout=TIMEOUT).stdout.decode()
        check("waiting" not in out, "waited for a free apt: %r" % out)
        check(len(apt_calls(tmp)) == 2, "apt calls: %r" % apt_calls(tmp))


def says_what_it_checks_then_asks_dpkg_once():
    with tempfile.TemporaryDirectory() as tmp:
        env = setup(tmp)
        write(os.path.join(tmp, "hold"), "")
        proc = subprocess.Popen([SCRIPT], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        first = read_line(proc, time.monotonic() + TIMEOUT)
        # dpkg has not answered yet: the line came before the question's answer.
        check(first is not None and "checking" in first, "no word before asking dpkg: %r" % first)
        write(os.path.join(tmp, "go"), "")
        rest, _ = proc.communicate(timeout=TIMEOUT)
        check(proc.returncode == 0, "exit code %d: %s" % (proc.returncode, rest.decode()))
        with open(os.path.join(tmp, "dpkg-calls")) as f:
            calls = f.read().splitlines()
        check(len(calls) == 1, "dpkg asked %d times: %r" % (len(calls), calls))
        asked = calls[0].split()
        check("zsh" in asked and "cmake" in asked and "xvfb" in asked, "dpkg asked about: %r" % asked)
        installs = [c.split() for c in apt_calls(tmp) if "install" in c.split()]
        check(len(installs) == 1, "apt calls: %r" % apt_calls(tmp))
        check("zsh" not in installs[0], "installs zsh, which is there: %r" % installs[0])
        for wanted in ("cmake", "vim", "ngircd"):  # missing, removed, unknown to dpkg
            check(wanted in installs[0], "does not install %s: %r" % (wanted, installs[0]))


if __name__ == "__main__":
    waits_while_the_lock_is_held()
    goes_straight_on_when_apt_is_free()
    says_what_it_checks_then_asks_dpkg_once()
    print("ok")
