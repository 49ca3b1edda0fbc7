#!/usr/bin/env python3
"""Runs the command blocks of a Markdown document that show their output, and compares.

A block of shell commands (```sh) followed by a text block (```text), with only prose between
them, shows that output: the commands' standard output and error together, exactly, or its end
when the prose between says the output "ends with" it. The document's blocks run in order in
one bash, so a block sees what the ones before it made, from a new folder: each program named
with --program, by its path there (build/release/... for the build under test), is a script
that starts the real one (under the emulator, if given). apt-get and cmake do nothing there: what they
would install and build is the build under test. --source FILE also requires the document's
first C++ block to be that file's text.

  check_command_blocks.py DOC [--program PATH=FILE ...] [--source FILE] [--require PROGRAM ...]
                          [--emulator COMMAND ...]
"""
import argparse
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

SKIPPED = 77  # the test's SKIP_RETURN_CODE


def blocks(text):
    """(info string, body, the prose before it) of every fenced block, in order."""
    found = []
    position = 0
    for match in re.finditer(r"^```(\w*)\n(.*?)^```\n", text, re.M | re.S):
        found.append((match.group(1), match.group(2), text[position:match.start()]))
        position = match.end()
    return found


def shown_outputs(found):
    """(commands, shown output, whether it is the output's end) of each block that shows one."""
    pairs = []
    for (kind, body, _), (next_kind, next_body, prose) in zip(found, found[1:]):
        if kind == "sh" and next_kind == "text":
            pairs.append((body, next_body, "ends with" in prose))
    return pairs


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("doc")
    parser.add_argument("--program", action="append", default=[])
    parser.add_argument("--source")
    parser.add_argument("--require", action="append", default=[])
    parser.add_argument("--emulator", nargs="*", default=[])
    args = parser.parse_args()

    missing = [program for program in args.require if not shutil.which(program)]
    if missing:
        print(f"{args.doc}: the blocks need {', '.join(missing)}, which is not installed")
        return SKIPPED

    with open(args.doc, encoding="utf-8") as doc:
        found = blocks(doc.read())
    failures = []
    if args.source:
        cpp = [body for kind, body, _ in found if kind == "cpp"]
        with open(args.source, encoding="utf-8") as source:
            if not cpp or cpp[0] != source.read():
                failures.append(f"the first C++ block is not {args.source}")
    pairs = shown_outputs(found)
    if not pairs:
        failures.append("no command block shows its output")

    with tempfile.TemporaryDirectory() as work:
        for mapping in args.program:
            path, _, real = mapping.partition("=")
            script = os.path.join(work, path)
            os.makedirs(os.path.dirname(script), exist_ok=True)
            with open(script, "w", encoding="utf-8") as out:
                command = " ".join(shlex.quote(word) for word in args.emulator + [real])
                out.write(f'#!/bin/sh\nexec {command} "$@"\n')
            os.chmod(script, 0o755)
        tmp = os.path.join(work, "tmp")
        os.mkdir(tmp)
        lines = ["apt-get() { :; }", "cmake() { :; }", f"cd {shlex.quote(work)}"]
        for number, (commands, _, _) in enumerate(pairs):
            output = shlex.quote(os.path.join(work, f"output.{number}"))
            lines += ["{", commands.rstrip("\n"), f"}} >{output} 2>&1 </dev/null"]
        subprocess.run(["bash", "-c", "\n".join(lines)], env=dict(os.environ, TMPDIR=tmp),
                       check=False)
        for number, (commands, shown, ends) in enumerate(pairs):
            with open(os.path.join(work, f"output.{number}"), encoding="utf-8",
                      errors="backslashreplace") as out:
                got = out.read().replace("\r", "")
            if got == shown or (ends and got.endswith(shown)):
                continue
            failures.append(f"the block\n{commands}printed\n{got}--- but the document shows\n"
                            f"{shown}")

    for failure in failures:
        print(f"FAIL {args.doc}: {failure}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
