"""Runs scripts/clazy.py on a compile database of its own: a fault is reported and fails the run,
a clean file passes, what cannot be read is a sentence, never a traceback, and its precompiled
headers go with the run however it ends.

    ClazyScriptTest.py QT_CORE_INCLUDE_FOLDERS   (separated by colons)
"""

import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.realpath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "scripts", "clazy.py")
SOURCE = os.path.join(HERE, "StringBuilderNote.cpp")
QT_FOLDERS = []


def remove_while_written(folder):
    """Removes the folder, again while the script still writes a file into it as it goes."""
    deadline = time.monotonic() + 60
    while os.path.isdir(folder) and time.monotonic() < deadline:
        shutil.rmtree(folder, ignore_errors=True)


class ClazyScriptTest(unittest.TestCase):
    def run_script(self, build, entries):
        if entries is not None:
            with open(os.path.join(build, "compile_commands.json"), "w", encoding="utf-8") as database:
                json.dump(entries, database)
        done = subprocess.run([sys.executable, SCRIPT, build, "1"], capture_output=True, text=True,
                              timeout=600, check=False)
        return done.returncode, done.stdout + done.stderr

    def entry(self, build, source, *definitions):
        includes = " ".join(f"-isystem {folder}" for folder in QT_FOLDERS)
        command = (f"/usr/bin/c++ -DQT_USE_QSTRINGBUILDER {' '.join(definitions)} {includes} -fPIC "
                   f"-std=c++20 -o note.o -c {source}")
        return {"directory": build, "command": command, "file": source}

    def test_runs(self):
        cases = [
            # name, what the database holds, exit status, words the output has
            ("a string builder kept past its parts", lambda build: [self.entry(build, SOURCE, "-DFAULT")], 1,
             ["StringBuilderNote.cpp:8:", "auto-unexpected-qstringbuilder", "1 findings"]),
            ("a clean file", lambda build: [self.entry(build, SOURCE)], 0, ["0 findings, 0 files not read"]),
            ("no compile database", lambda build: None, 2, ["compile_commands.json could not be read"]),
            ("a source the build no longer has",
             lambda build: [self.entry(build, os.path.join(build, "Gone.cpp"))], 1,
             ["Gone.cpp: cannot be read", "1 files not read"]),
        ]
        for name, entries, status, words in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as build:
                code, said = self.run_script(build, entries(build))
                self.assertEqual(code, status, said)
                for word in words:
                    self.assertIn(word, said)
                self.assertNotIn("Traceback", said)
                # Its precompiled headers go with the run.
                self.assertFalse(os.path.exists(os.path.join(build, "clazy-pch")), said)

    def test_interrupted(self):
        """Its precompiled headers' folder removed under it, or the run stopped, while it works."""
        cases = [
            # name, what is done once the folder is there, exit status
            ("the folder removed", lambda process, folder: remove_while_written(folder), 0),
            ("the run stopped", lambda process, folder: process.send_signal(signal.SIGTERM), 128 + signal.SIGTERM),
        ]
        for name, action, status in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as build:
                with open(os.path.join(build, "compile_commands.json"), "w", encoding="utf-8") as database:
                    json.dump([self.entry(build, SOURCE)], database)
                folder = os.path.join(build, "clazy-pch")
                with subprocess.Popen([sys.executable, SCRIPT, build, "1"], stdout=subprocess.PIPE,
                                      stderr=subprocess.STDOUT, text=True) as process:
                    deadline = time.monotonic() + 60
                    while not os.path.isdir(folder) and process.poll() is None and time.monotonic() < deadline:
                        time.sleep(0.01)
                    self.assertTrue(os.path.isdir(folder))
                    action(process, folder)
                    said, _ = process.communicate(timeout=600)
                self.assertEqual(process.returncode, status, said)
                self.assertNotIn("Traceback", said)
                self.assertFalse(os.path.exists(folder), said)


if __name__ == "__main__":
    QT_FOLDERS[:] = [folder for folder in sys.argv.pop(1).split(":") if folder]
    unittest.main()
