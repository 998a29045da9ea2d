#!/usr/bin/env python3
"""Runs clazy's fault-finding checks over the project's own sources as the build compiles them.

    scripts/clazy.py [--follow PID] BUILD_DIR [JOBS]

Reads BUILD_DIR/compile_commands.json and checks each file once the build has compiled it, so
that what the build generates for it (moc's output) is there. With --follow, it checks files while
the build process PID runs, each as its object file appears; otherwise the build is done. Prints
each finding once, with its line, and exits 1 when there is one, or when clazy could not read a
file. Qt's headers and the moc output are not reported on. CONTRIBUTING.md says why each check is
on.
"""

import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import threading
import time

CHECKS = [
    "auto-unexpected-qstringbuilder",
    "lambda-in-connect",
    "temporary-iterator",
    "returning-data-from-temporary",
    "writing-to-temporary",
    "connect-3arg-lambda",
    "connect-non-signal",
    "lambda-unique-connection",
    "mutable-container-key",
    "fully-qualified-moc-types",
    "overridden-signal",
    "virtual-signal",
    "post-event",
    "wrong-qevent-cast",
    "child-event-qobject-cast",
    "install-event-filter",
    "base-class-event",
    "skipped-base-method",
    "virtual-call-ctor",
    "qstring-arg",
    "qstring-comparison-to-implicit-char",
    "qlatin1string-non-ascii",
    "qhash-with-char-pointer-key",
    "qstring-varargs",
    "qproperty-type-mismatch",
    "qt-macros",
    "assert-with-side-effects",
    "connect-by-name",
    "qhash-namespace",
    "ifndef-define-typo",
    "unexpected-flag-enumerator-value",
]

ROOT = os.path.realpath(os.path.join(os.path.dirname(__file__), ".."))
# Where the findings may be: the project's own sources, reached also through the build's include
# folders, which link to them.
OWN = tuple(os.path.join(ROOT, folder) + os.sep for folder in ("src", "tests", "benchmarks"))
FINDING = re.compile(r"^(?P<file>[^:\s][^:]*):(?P<line>\d+):(?P<column>\d+): (?P<kind>warning|error|fatal error): (?P<text>.*)$")
# GCC's own options that clang does not know; clang 14 turns coroutines on with C++20 itself.
GCC_ONLY = {"-fcoroutines", "-Winvalid-pch"}


def own(path):
    real = os.path.realpath(path)
    return real if real.startswith(OWN) else None


def arguments(entry):
    """The compiler's arguments for clang, without the input, output and GCC's precompiled header."""
    words = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    kept, header = [], None
    words = iter(words[1:])
    for word in words:
        if word in GCC_ONLY:
            continue
        if word in ("-o", "-c"):
            next(words)
            continue
        if word == "-include":
            included = next(words)
            if included.endswith("cmake_pch.hxx"):
                # CMake's wrapper marks the header a system header, which would hide findings in
                # it: include what it names instead.
                with open(included, encoding="utf-8") as wrapper:
                    header = re.search(r'#include "([^"]+)"', wrapper.read()).group(1)
                continue
            kept += [word, included]
            continue
        kept.append(word)
    return kept, header


def system_includes(header, folders):
    """The other libraries' headers that a precompiled-header file of ours includes, also through
    the precompiled-header files it includes."""
    found = []
    with open(header, encoding="utf-8") as text:
        for kind, name in re.findall(r'^\s*#\s*include\s*([<"])([^>"]+)', text.read(), re.M):
            if kind == "<":
                found.append(name)
            elif name.endswith("Pch.h"):
                for folder in [os.path.dirname(header)] + folders:
                    if os.path.exists(os.path.join(folder, name)):
                        found += system_includes(os.path.join(folder, name), folders)
                        break
    return found


def precompile(flags, includes, output):
    """Clang's precompiled header of other libraries' headers, which clazy does not report on.
    Without one (it could not be made), the files using it are checked without it, only slower."""
    source = output[:-len(".pch")] + ".h"
    try:
        # Written under the lock a stop takes, so that no file comes into the folder once it went.
        with CHILDREN_LOCK:
            if STOPPED.is_set():
                return None
            with open(source, "w", encoding="utf-8") as text:
                text.write("".join(f"#include <{name}>\n" for name in includes))
    except OSError:
        return None
    code, _, _ = child(["clang++-14", *flags, "-w", "-x", "c++-header", source, "-o", output])
    return output if code == 0 else None


# Reentrant: the stop runs on the main thread, between any two of its steps.
CHILDREN, CHILDREN_LOCK, STOPPED = set(), threading.RLock(), threading.Event()


def child(command, cwd=None):
    """Runs a compiler, which a stop of this script stops too; none starts once it is stopping."""
    with CHILDREN_LOCK:
        if STOPPED.is_set():
            return 1, "", "stopped"
        process = subprocess.Popen(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        CHILDREN.add(process)
    with process:
        try:
            out, err = process.communicate()
        finally:
            with CHILDREN_LOCK:
                CHILDREN.discard(process)
    return process.returncode, out, err


def check(entry, flags):
    source = os.path.join(entry["directory"], entry["file"])
    if not os.access(source, os.R_OK):
        return set(), [f"{entry['file']}: cannot be read: does the build still have it?"]
    code, out, err = child(
        ["clazy-standalone", "-checks=" + ",".join(CHECKS), "-ignore-dirs=_autogen/",
         "-extra-arg=-w", entry["file"], "--", *flags], cwd=entry["directory"])
    findings, failed = set(), []
    for line in (out + err).splitlines():
        found = FINDING.match(line)
        if found:
            path = own(os.path.join(entry["directory"], found["file"]))
            if found["kind"] != "warning":
                failed.append(line)
            elif path and "[-Wclazy-" in found["text"]:
                findings.add((path, int(found["line"]), int(found["column"]), found["text"]))
    if code != 0 and not failed:
        said = [line for line in err.splitlines() if line.strip()][-3:]
        failed.append(f"clazy-standalone stopped ({code}): " + " / ".join(said))
    return findings, [f"{entry['file']}: {line}" for line in failed]


def object_file(entry):
    output = entry.get("output")
    if output is None:
        words = shlex.split(entry["command"]) if "command" in entry else entry["arguments"]
        output = words[words.index("-o") + 1]
    return os.path.join(entry["directory"], output)


def compiled_since(path, started):
    try:
        return os.stat(path).st_mtime >= started
    except OSError:
        return False


def running(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    return True


# For a file the build compiles without a precompiled header (the benchmarks, the small programs),
# the other libraries' headers of the layer's own one whose libraries it uses.
SHARED_HEADERS = [
    (("QtWidgets", "qcoro6"), "src/pch/WidgetsPch.h"),
    (("QtGui", "QtDBus", "qcoro6"), "src/pch/GuiPch.h"),
    (("QtCore",), "src/pch/ModelPch.h"),
]


def shared_header(flags):
    folders = {os.path.basename(word.rstrip("/")) for word in flags if word.startswith("/")}
    for needed, header in SHARED_HEADERS:
        if folders.issuperset(needed):
            return os.path.join(ROOT, header)
    return None


def ours(word):
    """A definition of ours rather than one the other libraries' headers read."""
    if not word.startswith(("-D", "-U")):
        return False
    name = word[2:].split("=")[0]
    return not (name == "NDEBUG" or name.startswith("_")
                or (name.startswith("QT_") and not name.startswith("QT_TESTCASE_")))


def prepare(entry, headers, folder, pool):
    """The entry's arguments for clazy, and the key of the precompiled header it uses, if any."""
    flags, header = arguments(entry)
    ours_only = [word for word in flags if ours(word)]
    key = None
    shared = None if header else shared_header(flags)
    if header or shared:
        folders = [word[2:] for word in flags if word.startswith("-I")]
        includes = system_includes(header or shared, folders)
        # Our own definitions (paths, exports) are not read by the other libraries' headers: one
        # header serves the files that differ only in them, where each program would take one.
        flags = [word for word in flags if not ours(word)]
        # What clang checks a precompiled header against: definitions, language, threads, code.
        definitions = [word for word in flags if word.startswith(("-D", "-U", "-std", "-f", "-pthread", "-m"))]
        key = hashlib.sha1("\0".join(includes + definitions).encode()).hexdigest()[:16]
        if key not in headers:
            headers[key] = pool.submit(precompile, flags, includes, os.path.join(folder, key + ".pch"))
        flags = flags + ours_only
        if header:
            flags = flags + ["-include", header]
    return flags, key


def main():
    arguments_given = sys.argv[1:]
    follow = None
    if arguments_given[:1] == ["--follow"]:
        follow = int(arguments_given[1])
        arguments_given = arguments_given[2:]
    build = arguments_given[0] if arguments_given else "build"
    jobs = int(arguments_given[1]) if len(arguments_given) > 1 else os.cpu_count()
    if shutil.which("clazy-standalone") is None or shutil.which("clang++-14") is None:
        print("clazy: clazy-standalone or clang++-14 is missing: run scripts/install-deps.sh")
        return 2
    database = os.path.join(build, "compile_commands.json")
    try:
        with open(database, encoding="utf-8") as text:
            # CMake's entries that precompile a target's header for GCC hold no code of ours.
            entries = [entry for entry in json.load(text)
                       if "_autogen" not in entry["file"] and not entry["file"].endswith("cmake_pch.hxx.cxx")
                       and os.path.realpath(entry["file"]).startswith((ROOT + os.sep, os.path.realpath(build) + os.sep))]
    except (OSError, ValueError, KeyError, TypeError) as error:
        print(f"clazy: {database} could not be read ({error}): configure the build first")
        return 2

    # The precompiled headers live in the build folder, where nothing else cleans them up under a
    # run, and go when it ends.
    folder = os.path.join(os.path.realpath(build), "clazy-pch")

    def stop(number, _):
        # Stopped (the test run stops it when the build fails): its compilers and files go too. No
        # compiler starts and no file is written after this; a compiler killed may still write
        # until it is gone.
        with CHILDREN_LOCK:
            STOPPED.set()
            stopping = list(CHILDREN)
        for process in stopping:
            process.kill()
        for process in stopping:
            process.wait()
        shutil.rmtree(folder, ignore_errors=True)
        os._exit(128 + number)

    # Ready to clean up before there is anything to clean up.
    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    try:
        findings, failures = run_checks(entries, folder, follow, jobs)
    finally:
        shutil.rmtree(folder, ignore_errors=True)

    for path, line, column, text in sorted(findings):
        try:
            with open(path, encoding="utf-8", errors="replace") as source:
                lines = source.read().splitlines()
        except OSError:
            lines = []
        shown = lines[line - 1].strip() if line <= len(lines) else ""
        print(f"{os.path.relpath(path, ROOT)}:{line}:{column}: {text}\n    {shown}")
    for failure in failures:
        print(failure)
    print(f"clazy: {len(entries)} files, {len(findings)} findings, {len(failures)} files not read")
    return 1 if findings or failures else 0


def run_checks(entries, folder, follow, jobs):
    findings, failures = set(), []
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        # Each file's precompiled header, read once for each set of definitions: clang cannot read
        # GCC's, and without one every file parses Qt's headers anew.
        headers, waiting = {}, []
        for entry in entries:
            try:
                flags, key = prepare(entry, headers, folder, pool)
            except (OSError, AttributeError) as error:
                failures.append(f"{entry['file']}: its precompiled header could not be read ({error})")
                continue
            waiting.append((entry, flags, key))

        def run(entry, flags, key):
            pch = headers[key].result() if key else None
            if pch and not os.path.exists(pch):
                pch = None
            return check(entry, ["-include-pch", pch, *flags] if pch else flags)

        # A file is checked once the build has compiled it in this run (an object file left by an
        # earlier build may be older than moc's output the file now needs), or once the build is over.
        started = time.time() - 1
        checks = []
        while waiting:
            over = follow is None or not running(follow)
            ready = [job for job in waiting if over or compiled_since(object_file(job[0]), started)]
            waiting = [job for job in waiting if job not in ready]
            checks += [pool.submit(run, *job) for job in ready]
            if waiting:
                time.sleep(1)

        for done in checks:
            found, failed = done.result()
            findings |= found
            failures += failed
    return findings, failures


if __name__ == "__main__":
    sys.exit(main())
