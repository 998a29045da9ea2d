#!/usr/bin/env python3
"""Watches a running program's main thread from the outside and reports how long it stayed away
from its event loop.

Every 2 ms it reads /proc/PID/task/PID/syscall. A main thread waiting for events sits in poll
(Qt's GLib and Unix event loops both wait there); any other reading (running, a blocking open or
read, a futex wait on another thread, stopped) means the loop is not being served. A stall is a
run of such readings; its length is the time from the first of them to the first reading back in
poll. A thread stopped by a signal or a debugger counts as away. So does a poll of a single
descriptor without a time limit: that is libxcb waiting for the X server's reply on a connection
the thread reads itself (the event loop polls several descriptors, its wake-up one among them).
Another nested wait in poll outside the event loop (a QProcess::waitFor…) reads as idle, so this
measure is a lower bound for those only.

On a busy machine a stall may be mostly the wait for a core, which says more about the machine
than about the program: /proc/PID/task/PID/schedstat gives the time the thread waited in the run
queue, and each stall is also reported less that wait ("own" figures: running, blocked or stopped).

Usage: main-thread-stalls.py PID [--seconds S] [--mark FILE]

Runs until the program ends, S seconds pass, or SIGINT/SIGTERM; then prints one JSON object:
{"longestMs": …, "longestAtS": …, "over100": n, "longestOwnMs": …, "ownOver100": n, "samples": n,
"phases": {…}, "ownPhases": {…}, "longestOwnDoing": {…}, "ownPhasesDoing": {…}}. With --mark, the
first line of FILE names the current phase whenever it changes (a driving script writes it);
"phases" gives each phase's longest stall, "ownPhases" each phase's longest stall less its wait
for a core. The last two count the readings of the longest own stall, of the run and of each
phase, by what the thread was doing ("running", "stopped", "syscall N": on x86_64 a blocking open
is 257, a futex wait 202; "X reply": libxcb's wait for the server). Exit status 0.
"""
import json
import os
import signal
import sys
import time

# x86_64 and aarch64 numbers of poll, ppoll, select, pselect6, epoll_wait and epoll_pwait.
WAITING = {"x86_64": {7, 271, 23, 270, 232, 281}, "aarch64": {73, 72, 22}}[os.uname().machine]
# poll and ppoll, whose second argument is the number of descriptors and third the time limit: -1
# for poll, no timespec (0) for ppoll when there is none.
POLL = {"x86_64": {7: 0xFFFFFFFF, 271: 0}, "aarch64": {73: 0}}[os.uname().machine]


def waits_for_x_reply(number, fields):
    """Whether a poll is libxcb's wait for a reply: one descriptor, no time limit."""
    if number not in POLL or len(fields) < 4:
        return False
    try:
        descriptors, limit = int(fields[2], 16), int(fields[3], 16)
    except ValueError:
        return False
    # poll's limit is an int, shown with or without its sign extended.
    return descriptors == 1 and (limit & 0xFFFFFFFF if POLL[number] else limit) == POLL[number]


def reading(path, stat):
    """ "idle" or "busy", and what the thread was doing: "running", "stopped", "X reply" or
    "syscall N"."""
    try:
        with open(path, "rb") as f:
            fields = f.read(256).split()
        first = fields[0].strip() if fields else b""
        # A thread stopped (by a signal or a debugger) keeps its poll in the syscall file.
        with open(stat, "rb") as f:
            state = f.read(512).rsplit(b")", 1)[1].split()[0]
    except (OSError, IndexError):
        return None, None
    if state in (b"T", b"t"):
        return "busy", "stopped"
    if first == b"running":
        return "busy", "running"
    try:
        number = int(first)
    except ValueError:
        return "busy", first.decode(errors="replace")
    if waits_for_x_reply(number, fields):
        return "busy", "X reply"
    return ("idle" if number in WAITING else "busy"), "syscall %d" % number


def others_runnable(pid, names):
    """The names of the program's other threads that are running or wait for a core: what may
    hold the core while the main thread waits for one of them (a lock it holds, or Qt's X11
    reader handing on a reply). `names` caches each thread's name by its id."""
    try:
        tasks = os.listdir("/proc/%d/task" % pid)
    except OSError:
        return []
    found = []
    for task in tasks:
        if task == str(pid):
            continue
        try:
            with open("/proc/%d/task/%s/stat" % (pid, task), "rb") as f:
                name, rest = f.read(512).split(b"(", 1)[1].rsplit(b")", 1)
        except (OSError, IndexError, ValueError):
            continue
        if rest.split()[0] == b"R":
            found.append(names.setdefault(task, name.decode(errors="replace")))
    return found


def run_queue_wait(path):
    """The thread's total wait in the run queue so far, in ms; None when the kernel does not say."""
    try:
        with open(path, "rb") as f:
            return int(f.read(128).split()[1]) / 1e6
    except (OSError, IndexError, ValueError):
        return None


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
    schedstat = "/proc/%d/task/%d/schedstat" % (pid, pid)
    start = time.monotonic()
    deadline = start + seconds if seconds is not None else None
    busy_since = None
    longest = 0.0
    longest_at = 0.0
    over100 = 0
    samples = 0
    phases = {}
    own_phases = {}
    longest_own = 0.0
    own_over100 = 0
    waited_before = None
    phase = "all"
    next_mark_check = 0.0

    # The run queue wait read with the sample that opened or closes a stall: read together with
    # the sample, not when the stall is counted, so a late watcher does not shift it.
    waited_now = None
    doing = {}
    names = {}
    longest_own_doing = {}
    own_phases_doing = {}

    def close_stall(now):
        nonlocal busy_since, longest, longest_at, over100, longest_own, own_over100, doing, longest_own_doing
        length = (now - busy_since) * 1000
        if length > longest:
            longest = length
            longest_at = busy_since - start
        if length > 100:
            over100 += 1
        phases[phase] = max(phases.get(phase, 0.0), length)
        waited_after = waited_now
        own = length
        if waited_before is not None and waited_after is not None:
            own = max(0.0, length - (waited_after - waited_before))
        if own >= longest_own:
            longest_own = own
            longest_own_doing = doing
        if own > 100:
            own_over100 += 1
        if own >= own_phases.get(phase, 0.0):
            own_phases[phase] = own
            own_phases_doing[phase] = doing
        doing = {}
        busy_since = None

    def open_stall(now):
        nonlocal busy_since, waited_before
        busy_since = now
        waited_before = waited_now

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
                    phase = named
                    open_stall(now)
                phase = named
            phases.setdefault(phase, 0.0)
            own_phases.setdefault(phase, 0.0)
        state, what = reading(path, stat)
        waited_now = run_queue_wait(schedstat)
        now = time.monotonic()
        if state is None:
            break
        samples += 1
        if state == "busy":
            if busy_since is None:
                open_stall(now)
            doing[what] = doing.get(what, 0) + 1
            for name in others_runnable(pid, names):
                beside = "beside: " + name
                doing[beside] = doing.get(beside, 0) + 1
        elif busy_since is not None:
            close_stall(now)
        time.sleep(0.002)
    if busy_since is not None:
        close_stall(time.monotonic())
    print(json.dumps({"longestMs": round(longest, 1), "longestAtS": round(longest_at, 2),
                      "over100": over100, "longestOwnMs": round(longest_own, 1), "ownOver100": own_over100,
                      "samples": samples, "phases": {k: round(v, 1) for k, v in phases.items()},
                      "ownPhases": {k: round(v, 1) for k, v in own_phases.items()},
                      "longestOwnDoing": longest_own_doing, "ownPhasesDoing": own_phases_doing}))
    return 0


if __name__ == "__main__":
    sys.exit(main())
