#!/usr/bin/env python3
"""scripts/install-deps.sh against a busy apt: it waits for the lock, says so, and runs apt only after.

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
    # Every package reads as missing, so the script goes on to apt.
    write(os.path.join(bin_dir, "dpkg-query"), "#!/bin/sh\nexit 1\n", 0o755)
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


if __name__ == "__main__":
    waits_while_the_lock_is_held()
    goes_straight_on_when_apt_is_free()
    print("ok")
