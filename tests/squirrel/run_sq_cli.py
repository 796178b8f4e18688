#!/usr/bin/env python3
"""Checks sq's command line: version, compile-only output, error reports, exit statuses, odd input."""
import os
import random
import subprocess
import sys
import tempfile


def run(sq, args, cwd, stdin=b""):
    p = subprocess.run([sq] + args, cwd=cwd, input=stdin, capture_output=True, timeout=60)
    return p.returncode, p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace")


def write(cwd, name, data):
    path = os.path.join(cwd, name)
    with open(path, "wb") as f:
        f.write(data.encode() if isinstance(data, str) else data)
    return path


def main(sq):
    failures = []

    def expect(cond, what, result):
        if not cond:
            failures.append("%s\n  status=%r\n  stdout=%r\n  stderr=%r" % ((what,) + result))

    with tempfile.TemporaryDirectory() as cwd:
        r = run(sq, ["-v"], cwd)
        expect(r[0] == 0 and r[1].startswith("Squirrel 3.1 stable"), "-v prints the version line", r)

        # Compile-only output runs like the source and prints the same.
        src = write(cwd, "prog.nut", "function f(n) { return n * 2 }\nprint(f(21) + \"\\n\")\nreturn 3\n")
        r = run(sq, ["-c", "-o", "prog.cnut", src], cwd)
        expect(r[0] == 0 and os.path.exists(os.path.join(cwd, "prog.cnut")), "-c -o writes the compiled file", r)
        r = run(sq, ["prog.cnut"], cwd)
        expect(r == (3, "42\n", ""), "the compiled file runs", r)
        r = run(sq, ["-c", src], cwd)
        expect(r[0] == 0 and os.path.exists(os.path.join(cwd, "out.cnut")), "-c defaults to out.cnut", r)

        # A compile error: the handler's line on stderr, "Error [...]" on stdout, status 254.
        bad = write(cwd, "bad.nut", "local a = 1\nlocal = 2\n")
        r = run(sq, [bad], cwd)
        expect(r[0] == 254 and "Error [" in r[1] and bad + " line = (2) column = (" in r[2],
               "a compile error is reported with source and line", r)
        r = run(sq, ["-c", bad], cwd)
        expect(r[0] == 254, "compiling a bad file fails", r)

        # A runtime error: heading, call stack with function names and lines, locals.
        err = write(cwd, "err.nut", "function inner(x) {\n  local y = x * 2\n  return y.nosuch\n}\n"
                                    "function outer() { local r = inner(21); return r }\nouter()\n")
        r = run(sq, [err], cwd)
        heading = "\nAN ERROR HAS OCCURED [the index 'nosuch' does not exist]\n\nCALLSTACK\n"
        expect(r[0] == 1 and heading in r[2], "the runtime error heading", r)
        expect("*FUNCTION [inner()] %s line [3]\n" % err in r[2] and "*FUNCTION [outer()] %s line [5]\n" % err in r[2],
               "call stack lines name function, source and line", r)
        expect("\nLOCALS\n" in r[2] and "[x] 21\n" in r[2] and "[y] 42\n" in r[2], "locals with their values", r)

        r = run(sq, [os.path.join(cwd, "missing.nut")], cwd)
        expect(r[0] == 254 and "Error [" in r[1], "a missing script is a load error", r)
        r = run(sq, ["-q"], cwd)
        expect(r[0] not in (0, 1) and r[0] > 0, "an unknown option is refused", r)

        bom = write(cwd, "bom.nut", b"\xef\xbb\xbfprint(\"bom ok\\n\")\n")
        r = run(sq, [bom], cwd)
        expect(r == (0, "bom ok\n", ""), "a UTF-8 byte order mark is skipped", r)

        # Regression: a pipe has no length, readblob used to cap the read at one byte.
        pipe = write(cwd, "pipe.nut", "local b = stdin.readblob(100)\nprint(b.len() + \" \" + b[0] + \"\\n\")\n")
        r = run(sq, [pipe], cwd, stdin=b"hello")
        expect(r == (0, "5 104\n", ""), "stdin.readblob reads what the pipe holds", r)

        r = run(sq, [], cwd, stdin=b"x <- 20\n=x + 22\nquit\n")
        expect(r[0] == 0 and "42" in r[1], "interactive lines run and '=' prints", r)

        # Arbitrary bytes as a script or as a compiled file: an error at worst, never a crash.
        rng = random.Random(4)
        for i in range(40):
            data = bytes(rng.randrange(256) for _ in range(rng.randrange(1, 300)))
            if i % 2:
                data = b"\xfa\xfa" + data
            path = write(cwd, "fuzz%d.nut" % i, data)
            r = run(sq, [path], cwd)
            expect(r[0] in (0, 1, 254), "random bytes %d give an error, not a crash" % i, r)

    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1])))
