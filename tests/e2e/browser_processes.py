"""The processes of a client's Chromium, read from the system: every process
of the browser (the browser itself, its zygotes, renderers and helpers)
inherits the environment the client starts it with, which points its XDG
folders into the client's profile. Matching that, rather than a command
line, finds all of them and none of another client's, whichever of the
prefix's links the path came through."""

import os
import signal
import time


def _environment(pid):
    try:
        with open("/proc/%s/environ" % pid, "rb") as f:
            return f.read().split(b"\0")
    except OSError:  # gone meanwhile, or not ours to read
        return []


def browser_pids(profile):
    """Unix pids of every process of the Chromium running on `profile`."""
    wanted = os.path.realpath(profile) + "/config"
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        for variable in _environment(entry):
            if variable.startswith(b"XDG_CONFIG_HOME="):
                value = variable[len(b"XDG_CONFIG_HOME="):].decode("utf-8", "replace")
                if os.path.realpath(value) == wanted:
                    found.append(int(entry))
                break
    return found


def describe_pids(pids):
    """What each process is and how long it has run, for a failure's message:
    a browser process left behind is told from a launcher's stray sleep."""
    ticks = os.sysconf("SC_CLK_TCK")
    try:
        with open("/proc/uptime") as f:
            uptime = float(f.read().split()[0])
    except OSError:
        uptime = 0.0
    lines = []
    for pid in pids:
        try:
            with open("/proc/%d/cmdline" % pid, "rb") as f:
                command = f.read().replace(b"\0", b" ").decode("utf-8", "replace").strip()
            with open("/proc/%d/stat" % pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            age = uptime - int(fields[19]) / ticks
            lines.append("%d (parent %s, %.1f s old): %s" % (pid, fields[1], age, command[:160]))
        except (OSError, IndexError, ValueError):
            lines.append("%d: gone meanwhile" % pid)
    return "; ".join(lines) or "none"


def kill_pids(pids, sig=signal.SIGKILL):
    for pid in pids:
        try:
            os.kill(pid, sig)
        except ProcessLookupError:
            pass


def end_browser(profile, sig=signal.SIGTERM, timeout=10.0):
    """Ends the Chromium on `profile`, if one runs (one left by a test that
    failed midway, or one a test kills), and waits until all of it is gone:
    the next client cannot take the profile before. SIGKILL after `timeout`."""
    deadline = time.monotonic() + timeout
    while True:
        pids = browser_pids(profile)
        if not pids:
            return
        kill_pids(pids, sig if time.monotonic() < deadline else signal.SIGKILL)
        time.sleep(0.1)


def kill_running(profile, timeout=10.0):
    """Kills the Chromium on `profile` as it runs now, as a crash or a
    killer would: once, every process at the same moment, then waits until
    those are gone. One the client starts in its place is left alone."""
    pids = browser_pids(profile)
    kill_pids(pids)
    deadline = time.monotonic() + timeout
    while any(os.path.exists("/proc/%d" % pid) and not _zombie(pid) for pid in pids):
        if time.monotonic() > deadline:
            raise AssertionError("the browser's processes %s outlived SIGKILL" % pids)
        time.sleep(0.05)


def _zombie(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "Z"
    except OSError:
        return True
