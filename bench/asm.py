#!/usr/bin/env python3
"""Times quendorax-asm beside quendorax on the benchmark images: each 64 KiB image is
disassembled in each mode as a source and as a listing, and the text assembled back. Prints the
median wall time of whole runs of both programs (they take turns run by run) and, with
--callgrind, the instructions each executes (callgrind counts them the same however loaded the
machine is), with the assembler's share of the disassembler's figure.

  bench/asm.py build/release/quendorax build/release/quendorax-asm [--callgrind] [--repeat N]
               [--before OLD-ASM]

With --before (and --callgrind), the instructions of another build of the assembler on the same
texts too, and each build's instructions per line of text, for a before -> after table.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import benchimages as images  # noqa: E402

MODES = [("one-pass", "Y"), ("two-pass all", "N,N"), ("two-pass detect", "N,Y")]
IMAGES = {
    "RANDOM": lambda: images.random_image(65536, 6502),
    "PROGRAM": lambda: images.program_image(65536, 0, 740),
    "JUMPS": lambda: images.jumps_image(65536, 0),
}


def wall_medians(commands, folder, repeat):
    """The median wall time of each command, in milliseconds, the commands taking turns; one
    untimed round first so that every timed run finds its files as a repeated run does. Also the
    exit status of each."""
    times = [[] for _ in commands]
    statuses = [0 for _ in commands]
    devnull = os.open(os.devnull, os.O_RDWR)
    actions = [(os.POSIX_SPAWN_DUP2, devnull, fd) for fd in (0, 1, 2)]
    previous = os.getcwd()
    os.chdir(folder)
    try:
        for round_ in range(repeat + 1):
            for i, cmd in enumerate(commands):
                t0 = time.perf_counter()
                pid = os.posix_spawn(cmd[0], cmd, os.environ, file_actions=actions)
                _, status = os.waitpid(pid, 0)
                statuses[i] = os.waitstatus_to_exitcode(status)
                if round_ > 0:
                    times[i].append((time.perf_counter() - t0) * 1000)
    finally:
        os.chdir(previous)
        os.close(devnull)
    return [statistics.median(t) for t in times], statuses


def instructions(command, folder):
    """The instructions a whole run executes, counted by callgrind."""
    out = os.path.join(folder, "callgrind.out")
    subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}"] + command, cwd=folder,
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(out) as f:
        total = re.search(r"^summary:\s*(\d+)", f.read(), re.M)
    os.remove(out)
    return int(total.group(1))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("quendorax")
    parser.add_argument("asm")
    parser.add_argument("--repeat", type=int, default=21)
    parser.add_argument("--callgrind", action="store_true", help="also count instructions")
    parser.add_argument("--before", help="another quendorax-asm to count instructions of (with --callgrind)")
    args = parser.parse_args()
    before = os.path.abspath(args.before) if args.before else None
    program = os.path.abspath(args.quendorax)
    asm = os.path.abspath(args.asm)
    work = tempfile.mkdtemp(prefix="quendorax-asm-bench-")
    try:
        print(f"median wall time of {args.repeat} runs, milliseconds"
              + ("; instructions in millions (callgrind)" if args.callgrind else ""))
        header = f"{'image':8} {'mode':16} {'form':8} {'quendorax':>10} {'asm':>7} {'ratio':>6}"
        if args.callgrind:
            header += f" {'Ir quendorax':>13} {'Ir asm':>8} {'ratio':>6}"
            if before:
                header += f" {'Ir before':>10} {'ratio':>6} {'lines':>7} {'Ir/line before -> after':>24}"
        print(header)
        for name, make in IMAGES.items():
            for mode, answers in MODES:
                folder = os.path.join(work, f"{name}-{answers}")
                os.mkdir(folder)
                with open(os.path.join(folder, f"{name}.BIN"), "wb") as f:
                    f.write(make())
                for form, suffix, ext in (("source", "", ".ASM"), ("listing", "/L", ".LST")):
                    disassemble = [program, name + suffix, f"/C:0,0,{answers}"]
                    assemble = [asm, name + ext, "-o", "BACK.IMG"]
                    subprocess.run(disassemble, cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   check=True)
                    (d_ms, a_ms), statuses = wall_medians([disassemble, assemble], folder, args.repeat)
                    row = f"{name:8} {mode:16} {form:8} {d_ms:10.2f} {a_ms:7.2f} {a_ms / d_ms:6.2f}"
                    if args.callgrind:
                        d_ir = instructions(disassemble, folder)
                        a_ir = instructions(assemble, folder)
                        row += f" {d_ir / 1e6:13.2f} {a_ir / 1e6:8.2f} {a_ir / d_ir:6.3f}"
                        if before:
                            b_ir = instructions([before] + assemble[1:], folder)
                            with open(os.path.join(folder, name + ext), "rb") as f:
                                lines = f.read().count(b"\n")
                            row += (f" {b_ir / 1e6:10.2f} {b_ir / d_ir:6.3f} {lines:7}"
                                    f" {b_ir / lines:13.0f} -> {a_ir / lines:5.0f}")
                    if statuses[0] != 0:
                        row += f"  (quendorax: exit {statuses[0]})"
                    if statuses[1] != 0:
                        # JUMPS in every mode: its last call is cut at 16'FFFF and cannot come back
                        row += f"  (asm: exit {statuses[1]})"
                    print(row, flush=True)
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
