#!/usr/bin/env python3
"""Watches a running program's main thread from the outside and reports how long it stayed away
from its event loop.

Every 2 ms it reads /proc/PID/task/PID/syscall. A main thread waiting for events sits in poll
(Qt's GLib and Unix event loops both wait there); any other reading (running, a blocking open or
read, a futex wait on another thread, stopped) means the loop is not being served. A stall is a
run of such readings; its length is the time from the first of them to the first reading back in
poll. A thread stopped by a signal or a debugger counts as away. A nested wait in poll outside the event loop (a QProcess::waitFor…) reads as idle, so this
measure is a lower bound for those only.

Usage: main-thread-stalls.py PID [--seconds S] [--mark FILE]

Runs until the program ends, S seconds pass, or SIGINT/SIGTERM; then prints one JSON object:
{"longestMs": …, "longestAtS": …, "over100": n, "samples": n, "phases": {…}}. With --mark, the
first line of FILE names the current phase whenever it changes (a driving script writes it), and
"phases" gives each phase's longest stall. Exit status 0.
"""
import json
import os
import signal
import sys
import time

# x86_64 and aarch64 numbers of poll, ppoll, select, pselect6, epoll_wait and epoll_pwait.
WAITING = {"x86_64": {7, 271, 23, 270, 232, 281}, "aarch64": {73, 72, 22}}[os.uname().machine]


def reading(path, stat):
    try:
        with open(path, "rb") as f:
            first = f.read(64).split(b" ", 1)[0]
        # A thread stopped (by a signal or a debugger) keeps its poll in the syscall file.
        with open(stat, "rb") as f:
            state = f.read(512).rsplit(b")", 1)[1].split()[0]
    except (OSError, IndexError):
        return None
    if state in (b"T", b"t"):
        return "busy"
    if first == b"running":
        return "busy"
    try:
        return "idle" if int(first) in WAITING else "busy"
    except ValueError:
        return "busy"


def main():
    args = sys.argv[1:]
    if not args:
        print(__doc__, file=sys.stderr)
        return 2
    pid = int(args[0])
    seconds = None
    mark = None
    i = 1
    while i < len(args):
        if args[i] == "--seconds":
            seconds = float(args[i + 1])
            i += 2
        elif args[i] == "--mark":
            mark = args[i + 1]
            i += 2
        else:
            print("unknown argument " + args[i], file=sys.stderr)
            return 2

    stopping = []
    signal.signal(signal.SIGTERM, lambda *_: stopping.append(1))
    signal.signal(signal.SIGINT, lambda *_: stopping.append(1))

    path = "/proc/%d/task/%d/syscall" % (pid, pid)
    stat = "/proc/%d/task/%d/stat" % (pid, pid)
    start = time.monotonic()
    deadline = start + seconds if seconds is not None else None
    busy_since = None
    longest = 0.0
    longest_at = 0.0
    over100 = 0
    samples = 0
    phases = {}
    phase = "all"
    next_mark_check = 0.0

    def close_stall(now):
        nonlocal busy_since, longest, longest_at, over100
        length = (now - busy_since) * 1000
        if length > longest:
            longest = length
            longest_at = busy_since - start
        if length > 100:
            over100 += 1
        phases[phase] = max(phases.get(phase, 0.0), length)
        busy_since = None

    while not stopping:
        now = time.monotonic()
        if deadline is not None and now >= deadline:
            break
        if mark and now >= next_mark_check:
            next_mark_check = now + 0.02
            try:
                with open(mark) as f:
                    named = f.readline().strip() or phase
            except OSError:
                named = phase
            if named != phase:
                if busy_since is not None:
                    close_stall(now)
                    busy_since = now
                phase = named
            phases.setdefault(phase, 0.0)
        state = reading(path, stat)
        if state is None:
            break
        samples += 1
        if state == "busy":
            if busy_since is None:
                busy_since = now
        elif busy_since is not None:
            close_stall(now)
        time.sleep(0.002)
    if busy_since is not None:
        close_stall(time.monotonic())
    print(json.dumps({"longestMs": round(longest, 1), "longestAtS": round(longest_at, 2),
                      "over100": over100, "samples": samples,
                      "phases": {k: round(v, 1) for k, v in phases.items()}}))
    return 0


if __name__ == "__main__":
    sys.exit(main())
