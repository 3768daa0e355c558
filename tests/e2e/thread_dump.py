"""Where a running client's threads wait, for a failing end-to-end test to
tell: the Wine debugger's backtraces of the client's processes, with the
client's own frames named from its symbol table."""

import bisect
import os
import re
import subprocess


def thread_dump(client, folder):
    """Where each of the client's threads stands, from the debugger's
    backtraces: one line per thread with its frames' functions. The whole
    dump lands in `folder`."""
    try:
        out = subprocess.run(["winedbg", "--command", "bt all"], env=client.env,
                             capture_output=True, timeout=90).stdout.decode("utf-8", "replace")
    except (OSError, subprocess.TimeoutExpired) as error:
        return "no backtrace (%r)" % error
    name = os.path.basename(client.exe).lower()
    sections = [s for s in out.split("Backtracing for thread ")[1:]
                if name in s.split("\n", 1)[0].lower()]
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "threads-%s.txt" % client.pid), "w") as f:
        f.write("Backtracing for thread ".join([""] + sections))
    threads = [(thread_label(section), [frame_name(frame) for frame in
                                        map(FRAME.match, section.splitlines()[2:]) if frame])
               for section in sections]
    names = exe_functions(client.exe, {name for _, frames in threads for name in frames})
    return "".join("\n%s: %s" % (thread, " < ".join(names.get(n, n) for n in frames[:14]))
                   for thread, frames in threads)


def thread_label(section):
    """process/thread, from a section's first line: "0110 in process 010c (...)"."""
    words = section.split()
    return "%s/%s" % (words[3], words[0])


FRAME = re.compile(r"^\s*(?:=>)?\s*\d+\s+(0x[0-9a-f]+)\s+(\S+)")


def frame_name(frame):
    """A backtrace frame's function, or its bare address when the debugger
    knew no name (the client's own code: its symbols are read here)."""
    address, name = frame.groups()
    return address if name == "in" else name.split("(")[0]


def exe_functions(exe, addresses):
    """Function names for the client's own code addresses, from its symbol
    table: the nearest function symbol at or below each address."""
    ours = [a for a in addresses if a.startswith("0x") and 0x140000000 <= int(a, 16) < 0x150000000]
    if not ours:
        return {}
    try:
        out = subprocess.run(["x86_64-w64-mingw32-nm", "-C", "--defined-only", exe],
                             capture_output=True, timeout=30).stdout.decode("utf-8", "replace")
    except (OSError, subprocess.TimeoutExpired):
        return {}
    symbols = sorted((int(f[0], 16), f[2]) for f in
                     (line.split(" ", 2) for line in out.splitlines())
                     if len(f) == 3 and f[1] in "tT")
    starts = [start for start, _ in symbols]
    names = {}
    for address in ours:
        at = bisect.bisect_right(starts, int(address, 16)) - 1
        if at >= 0:
            names[address] = "%s+0x%x" % (symbols[at][1], int(address, 16) - starts[at])
    return names
