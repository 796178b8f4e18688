#!/usr/bin/env python3
"""Runs one language case: a .nut script whose comments state what `sq` must do with it.

  // expect: TEXT                 next line of stdout (lines are matched in order, exactly)
  // expect runtime error[: MSG]  exit status 1 and stderr heading "AN ERROR HAS OCCURED [MSG]"
  // expect compile error[: TXT]  exit status 254 and TXT somewhere in stderr
  // expect stderr: TEXT          next line of stderr (these lines must appear in stderr in this order)
  // expect no stderr: TEXT       a line that must not appear in stderr
  // expect exit: N               exit status N
  // args: A B ...                arguments given to the script after its name
"""
import os
import re
import subprocess
import sys
import tempfile

DIRECTIVE = re.compile(r"//\s*(expect: ?|expect stderr: ?|expect no stderr: ?|expect runtime error|expect compile error|expect exit: |args: )(.*)$")


def parse(path):
    case = {"out": [], "err": [], "noerr": [], "runtime": None, "compile": None, "exit": 0, "args": []}
    with open(path, encoding="utf-8") as f:
        for line in f:
            m = DIRECTIVE.search(line.rstrip("\n"))
            if not m:
                continue
            kind, rest = m.group(1), m.group(2)
            if kind.startswith("expect:"):
                case["out"].append(rest)
            elif kind.startswith("expect stderr:"):
                case["err"].append(rest)
            elif kind.startswith("expect no stderr:"):
                case["noerr"].append(rest)
            elif kind == "expect runtime error":
                case["runtime"] = rest[1:].strip() if rest.startswith(":") else ""
                case["exit"] = 1
            elif kind == "expect compile error":
                case["compile"] = rest[1:].strip() if rest.startswith(":") else ""
                case["exit"] = 254
            elif kind.startswith("expect exit"):
                case["exit"] = int(rest)
            else:
                case["args"] = rest.split()
    return case


def check(sq, path):
    case = parse(path)
    with tempfile.TemporaryDirectory() as work:
        proc = subprocess.run([os.path.abspath(sq), os.path.abspath(path)] + case["args"], cwd=work,
                              capture_output=True, timeout=120)
    out = proc.stdout.decode("utf-8", "replace").split("\n")
    err = proc.stderr.decode("utf-8", "replace")
    if out and out[-1] == "":
        out.pop()
    if case["compile"] is not None and out and out[-1].startswith("Error ["):
        out.pop()
    problems = []
    if proc.returncode < 0:
        problems.append("sq died with signal %d" % -proc.returncode)
    elif proc.returncode != case["exit"]:
        problems.append("exit status %d, expected %d" % (proc.returncode, case["exit"]))
    if out != case["out"]:
        problems.append("stdout differs\n  expected: %r\n  actual:   %r" % (case["out"], out))
    if case["runtime"] is not None:
        heading = "AN ERROR HAS OCCURED [%s]" % case["runtime"] if case["runtime"] else "AN ERROR HAS OCCURED ["
        if heading not in err:
            problems.append("stderr lacks %r" % heading)
    errlines, at = err.split("\n"), 0
    for want in case["err"]:
        while at < len(errlines) and errlines[at] != want:
            at += 1
        if at == len(errlines):
            problems.append("stderr lacks %r (in order)" % want)
            break
        at += 1
    for unwanted in case["noerr"]:
        if unwanted in errlines:
            problems.append("stderr has %r" % unwanted)
    if case["compile"] and case["compile"] not in err:
        problems.append("stderr lacks %r" % case["compile"])
    if problems:
        print("%s:\n%s\nstderr:\n%s" % (path, "\n".join(problems), err))
        return 1
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: run_lang.py SQ CASE.nut")
    sys.exit(check(sys.argv[1], sys.argv[2]))
